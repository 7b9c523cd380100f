import { afterEach, describe, expect, it, vi } from "vitest";
import { watchIdle } from "./idle-lock";

describe("the idle lock", () => {
  afterEach(() => vi.useRealTimers());

  it("locks after the idle minutes, and activity starts the count again", () => {
    vi.useFakeTimers();
    const target = new EventTarget();
    const onIdle = vi.fn();
    const stop = watchIdle(target, 15, onIdle);
    vi.advanceTimersByTime(14 * 60_000);
    target.dispatchEvent(new Event("keydown"));
    vi.advanceTimersByTime(14 * 60_000);
    expect(onIdle).not.toHaveBeenCalled();
    vi.advanceTimersByTime(60_000);
    expect(onIdle).toHaveBeenCalledTimes(1);
    stop();
  });

  it.each([0, -5, Number.NaN])("does not lock with %s minutes", (minutes) => {
    vi.useFakeTimers();
    const onIdle = vi.fn();
    watchIdle(new EventTarget(), minutes, onIdle);
    vi.advanceTimersByTime(24 * 3_600_000);
    expect(onIdle).not.toHaveBeenCalled();
  });

  it("stops watching once stopped", () => {
    vi.useFakeTimers();
    const onIdle = vi.fn();
    watchIdle(new EventTarget(), 1, onIdle)();
    vi.advanceTimersByTime(120_000);
    expect(onIdle).not.toHaveBeenCalled();
  });
});
