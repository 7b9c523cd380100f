import { describe, expect, it } from "vitest";
import type { InvokeFn } from "../native-invoker";
import { createDesktopFiles } from "./files";
import { createShellPlugins } from "./plugins";

function shell(answers: Record<string, unknown>) {
  const calls: [string, unknown, unknown][] = [];
  const invoke: InvokeFn = async (command, args, options) => {
    calls.push([command, args, options]);
    return answers[command] ?? null;
  };
  return { files: createDesktopFiles(createShellPlugins(invoke)), calls };
}

describe("desktop files", () => {
  it.each([
    ["a Windows path", "C:\\Users\\till\\prices.csv", "prices.csv"],
    ["a list", ["/home/till/a.csv", "/home/till/b.csv"], "a.csv"],
  ])("reads the picked file from %s", async (_, picked, name) => {
    const { files, calls } = shell({ "plugin:dialog|open": picked, "plugin:fs|read_file": [104, 105] });
    const file = await files.pickAndRead({ description: "Spreadsheets", extensions: [".csv", "txt"] });
    expect(file).toEqual({ name, bytes: Uint8Array.of(104, 105) });
    expect(calls[0]![1]).toEqual({
      options: { multiple: false, directory: false, filters: [{ name: "Spreadsheets", extensions: ["csv", "txt"] }] },
    });
  });

  it.each([[null], [""], [[]]])("answers null when nothing was picked (%j)", async (picked) => {
    const { files, calls } = shell({ "plugin:dialog|open": picked });
    await expect(files.pickAndRead()).resolves.toBeNull();
    expect(calls.map(([command]) => command)).toEqual(["plugin:dialog|open"]);
  });

  it("writes the bytes as the body, with the path and options as headers", async () => {
    const { files, calls } = shell({ "plugin:dialog|save": "C:\\Exports\\z report.pdf" });
    await files.save("z report.pdf", Uint8Array.of(37, 80));
    expect(calls[1]).toEqual([
      "plugin:fs|write_file",
      Uint8Array.of(37, 80),
      { headers: { path: "C%3A%5CExports%5Cz%20report.pdf", options: "{}" } },
    ]);
  });

  it("writes nothing when the save dialog is cancelled", async () => {
    const { files, calls } = shell({});
    await files.save("z.pdf", Uint8Array.of(1));
    expect(calls).toHaveLength(1);
  });
});
