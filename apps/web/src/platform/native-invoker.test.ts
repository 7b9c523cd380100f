import { describe, expect, it, vi } from "vitest";
import { createNativeInvoker, type InvokeFn } from "./native-invoker";

describe("createNativeInvoker", () => {
  it("looks the invoke function up once for concurrent first calls", async () => {
    const invoke: InvokeFn = async (command) => command;
    const load = vi.fn(async () => invoke);
    const native = createNativeInvoker({ load });
    await expect(Promise.all([native("a"), native("b")])).resolves.toEqual(["a", "b"]);
    await native("c");
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("looks again on the next call after a failed lookup", async () => {
    const load = vi
      .fn<() => Promise<InvokeFn>>()
      .mockRejectedValueOnce(new Error("shell not ready"))
      .mockResolvedValue(async () => "ok");
    const native = createNativeInvoker({ load });
    await expect(native("x")).rejects.toThrow("shell not ready");
    await expect(native("x")).resolves.toBe("ok");
    expect(load).toHaveBeenCalledTimes(2);
  });

  it("hands a call to the shell in the turn it is made once the function is found", async () => {
    const reached: string[] = [];
    const native = createNativeInvoker({ load: async () => async (command) => void reached.push(command) });
    await native("first");
    const calls = [native("a"), native("b")];
    expect(reached).toEqual(["first", "a", "b"]);
    await Promise.all(calls);
  });

  it("rejects, rather than throws, when the shell's function throws", async () => {
    const native = createNativeInvoker({
      load: async () => () => {
        throw new Error("postMessage failed");
      },
    });
    await expect(native("a")).rejects.toThrow("postMessage failed");
    const second = native("b");
    expect(second).toBeInstanceOf(Promise);
    await expect(second).rejects.toThrow("postMessage failed");
  });

  it("says so when the page is not in the shell's web view", async () => {
    await expect(createNativeInvoker()("wendrilo_lan_status")).rejects.toThrow(/not running inside the desktop window shell/);
  });
});
