// @vitest-environment happy-dom
// The page's entry as the desktop window runs it: the host's fingerprint reaches the cloud calls.
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import type { Root } from "react-dom/client";
import { afterAll, describe, expect, it, vi } from "vitest";
import { cloudDoubleForFile } from "./cloud/testing";

// The page's root, to be unmounted once the file is done: left running, its work would go on drawing after
// the page's environment is gone.
const roots = vi.hoisted(() => [] as Root[]);
vi.mock("react-dom/client", async (original) => {
  const real = await original<typeof import("react-dom/client")>();
  return { ...real, createRoot: (...args: Parameters<typeof real.createRoot>) => roots[roots.push(real.createRoot(...args)) - 1]! };
});

const FINGERPRINT = "WDL-0123ABCD-4567EF01-89ABCDEF";

describe("the page's entry on the desktop", () => {
  const h = cloudDoubleForFile();
  afterAll(() => {
    act(() => roots.forEach((root) => root.unmount()));
    vi.unstubAllGlobals();
  });

  it("sends the host's fingerprint with the sign-in once the host has read it", async () => {
    const calls: string[] = [];
    // The window shell's globals, with a program that answers the commands the page asks at start.
    const invoke = async (cmd: string) => {
      calls.push(cmd);
      if (cmd === "wendrilo_hardware_id") return `  ${FINGERPRINT}\n`;
      if (cmd === "wendrilo_lan_hub_settings") return { listening: false };
      throw { code: "IPC_FAILED", message: `${cmd} is not part of this test` };
    };
    vi.stubGlobal("__WENDRILO_INTERNALS__", { invoke });
    vi.stubGlobal("__WENDRILO_DESKTOP__", true);
    const sent: { path: string; fingerprint: string | null }[] = [];
    const fetch = globalThis.fetch;
    vi.stubGlobal("fetch", (input: RequestInfo | URL, init?: RequestInit) => {
      const url = new URL(input instanceof Request ? input.url : String(input));
      sent.push({ path: url.pathname, fingerprint: new Headers(init?.headers).get("x-device-fingerprint") });
      return fetch(input, init);
    });
    document.body.innerHTML = `<div id="root"></div>`;

    await import("./main");
    await waitFor(() => expect(calls).toContain("wendrilo_hardware_id"));
    const { email, password } = h().demo.owner;
    fireEvent.change(await screen.findByLabelText("البريد الإلكتروني أو الجوال"), { target: { value: email } });
    fireEvent.change(screen.getByLabelText("كلمة المرور"), { target: { value: password } });
    fireEvent.click(screen.getByRole("button", { name: "دخول" }));

    await waitFor(() => expect(sent.some(({ path }) => path === "/api/auth/login")).toBe(true));
    expect(sent.filter(({ path }) => path === "/api/auth/login")).toEqual([{ path: "/api/auth/login", fingerprint: FINGERPRINT }]);
  });
});
