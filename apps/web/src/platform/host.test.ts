import { describe, expect, it } from "vitest";
import { detectHost, type HostKind } from "./host";
import { findInvoke } from "./native-invoker";

const throwing = (name: string) =>
  Object.defineProperty({}, name, {
    get() {
      throw new Error("blocked");
    },
  });

describe("detectHost", () => {
  const cases: [string, object, HostKind][] = [
    ["marker true", { __WENDRILO_DESKTOP__: true }, "desktop"],
    ["marker false alone", { __WENDRILO_DESKTOP__: false }, "web"],
    ["internals object", { __WENDRILO_INTERNALS__: {} }, "desktop"],
    ["public object", { __WENDRILO__: {} }, "desktop"],
    ["throwing marker getter", throwing("__WENDRILO_DESKTOP__"), "web"],
    ["native Capacitor", { Capacitor: { isNativePlatform: () => true } }, "android"],
    ["Capacitor in a browser", { Capacitor: { isNativePlatform: () => false } }, "web"],
    ["Capacitor answering a truthy text", { Capacitor: { isNativePlatform: () => "true" } }, "web"],
    [
      "throwing isNativePlatform",
      {
        Capacitor: {
          isNativePlatform() {
            throw new Error("no bridge");
          },
        },
      },
      "web",
    ],
    ["throwing Capacitor getter", throwing("Capacitor"), "web"],
    ["nothing", {}, "web"],
  ];
  it.each(cases)("%s", (_, scope, kind) => {
    expect(detectHost(scope)).toBe(kind);
  });
});

describe("findInvoke", () => {
  const tagged = (tag: string) =>
    async function (this: unknown, command: string) {
      return [tag, command, this];
    };
  it.each([
    ["internals first", { __WENDRILO_INTERNALS__: { invoke: tagged("internals") }, __WENDRILO__: { invoke: tagged("public") } }, "internals"],
    ["then public core.invoke", { __WENDRILO__: { core: { invoke: tagged("core") }, invoke: tagged("public") } }, "core"],
    ["then public invoke", { __WENDRILO_INTERNALS__: { invoke: "not a function" }, __WENDRILO__: { invoke: tagged("public") } }, "public"],
  ])("%s", async (_, scope, tag) => {
    const [found, command] = (await findInvoke(scope)!("wendrilo_lan_status")) as unknown[];
    expect([found, command]).toEqual([tag, "wendrilo_lan_status"]);
  });

  it("keeps the owner as this, as the shell's function may need it", async () => {
    const internals = { invoke: tagged("internals") };
    const answer = (await findInvoke({ __WENDRILO_INTERNALS__: internals })!("x")) as unknown[];
    expect(answer[2]).toBe(internals);
  });

  it("finds nothing outside the shell", () => {
    expect(findInvoke({ __WENDRILO__: { core: {} } })).toBeUndefined();
  });
});
