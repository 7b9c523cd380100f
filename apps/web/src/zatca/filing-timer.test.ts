import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { realScheduler } from "../sync/engine/scheduler";
import { createFilingTimer } from "./filing-timer";

// A run that ends only when the test says so.
function gatedRun() {
  const gates: (() => void)[] = [];
  let started = 0;
  const run = vi.fn(
    () =>
      new Promise<number>((resolve) => {
        const n = ++started;
        gates.push(() => resolve(n));
      }),
  );
  return { run, release: () => gates.shift()?.() };
}

describe("filing on a timer", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("runs at once, then again an interval after each run ends, never two at a time", async () => {
    const { run, release } = gatedRun();
    const timer = createFilingTimer(run, realScheduler, 1000);
    timer.start();
    expect(run).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(5000);
    expect(run).toHaveBeenCalledTimes(1); // the first run is still going
    release();
    await vi.advanceTimersByTimeAsync(999);
    expect(run).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(run).toHaveBeenCalledTimes(2);
    timer.stop();
  });

  it("joins a run that is going when filing is asked for, and gives its result", async () => {
    const { run, release } = gatedRun();
    const timer = createFilingTimer(run, realScheduler, 1000);
    timer.start();
    const asked = timer.runNow();
    release();
    expect(await asked).toBe(1);
    expect(run).toHaveBeenCalledTimes(1);
    timer.stop();
  });

  it("stops when the section closes, and closing and opening during a run leaves one tick", async () => {
    const { run, release } = gatedRun();
    const timer = createFilingTimer(run, realScheduler, 1000);
    timer.start();
    timer.stop();
    timer.start();
    release();
    await vi.advanceTimersByTimeAsync(1000);
    expect(run).toHaveBeenCalledTimes(2);
    release();
    timer.stop();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(run).toHaveBeenCalledTimes(2);
  });

  it("keeps going after a failed run", async () => {
    const run = vi.fn().mockRejectedValueOnce(new Error("offline")).mockResolvedValue(7);
    const timer = createFilingTimer(run, realScheduler, 1000);
    timer.start();
    await vi.advanceTimersByTimeAsync(1000);
    expect(run).toHaveBeenCalledTimes(2);
    expect(await timer.runNow()).toBe(7);
    timer.stop();
  });
});
