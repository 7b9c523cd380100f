import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startUpdateWatch } from "./update-watch";

function fixture(controller: unknown) {
  const update = vi.fn(async () => {});
  const container = Object.assign(new EventTarget(), {
    controller,
    getRegistration: vi.fn(async () => ({ update })),
  });
  const document = Object.assign(new EventTarget(), { visibilityState: "visible" });
  const reload = vi.fn();
  const watch = startUpdateWatch({ container, document, reload });
  const changeAt = async (ms: number) => {
    await vi.advanceTimersByTimeAsync(ms);
    container.dispatchEvent(new Event("controllerchange"));
  };
  return { watch, update, document, reload, changeAt };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("update watch", () => {
  it("looks for an update at once, every half hour and when the page is shown again", async () => {
    const { watch, update, document } = fixture({});
    await vi.advanceTimersByTimeAsync(0);
    expect(update).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1_800_000);
    expect(update).toHaveBeenCalledTimes(2);
    document.dispatchEvent(new Event("visibilitychange"));
    await vi.advanceTimersByTimeAsync(0);
    expect(update).toHaveBeenCalledTimes(3);
    watch.stop();
    await vi.advanceTimersByTimeAsync(1_800_000);
    expect(update).toHaveBeenCalledTimes(3);
  });

  it("ignores a failed update check", async () => {
    const { update } = fixture({});
    update.mockRejectedValue(new Error("offline"));
    await vi.advanceTimersByTimeAsync(1_800_000);
    expect(update).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["at 3 s", 3_000, 1, false],
    ["at 20 s", 20_000, 1, false],
    ["at 21 s", 21_000, 0, true],
  ])("with a controller at start, a change %s", async (_, ms, reloads, ready) => {
    const { watch, reload, changeAt } = fixture({});
    await changeAt(ms);
    expect(reload).toHaveBeenCalledTimes(reloads);
    expect(watch.updateReady).toBe(ready);
  });

  it("tells its listeners of a late update once", async () => {
    const { watch, changeAt } = fixture({});
    const listener = vi.fn();
    watch.onUpdateReady(listener);
    await changeAt(60_000);
    await changeAt(60_000);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it("on a first run only notes that a worker controls the page now", async () => {
    const { watch, reload, changeAt } = fixture(null);
    await changeAt(1_000);
    expect([reload.mock.calls.length, watch.updateReady]).toEqual([0, false]);
    await changeAt(60_000);
    expect(watch.updateReady).toBe(true);
  });
});
