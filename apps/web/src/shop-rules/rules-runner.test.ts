import { describe, expect, it, vi } from "vitest";
import { HOURLY_MS, createRulesRunner } from "./rules-runner";

function fakeClock() {
  const timers = new Map<number, { at: number; fn: () => void }>();
  let now = 0;
  let next = 0;
  return {
    scheduler: {
      setTimeout: (fn: () => void, ms: number) => (timers.set(++next, { at: now + ms, fn }), next),
      clearTimeout: (handle: unknown) => void timers.delete(handle as number),
    },
    advance(ms: number) {
      now += ms;
      for (const [id, timer] of [...timers]) {
        if (timer.at <= now) {
          timers.delete(id);
          timer.fn();
        }
      }
    },
    pending: () => timers.size,
  };
}

describe("the rules runner", () => {
  it("runs one check at a time, follows a busy one with a single further check, and tells of written alerts", async () => {
    let release!: () => void;
    const answers: unknown[][] = [[], ["alert"]];
    const check = vi.fn(() => (check.mock.calls.length === 1 ? new Promise<unknown[]>((resolve) => (release = () => resolve(answers[0]!))) : Promise.resolve(answers[1]!)));
    const onAlerts = vi.fn();
    const runner = createRulesRunner({ check, scheduler: fakeClock().scheduler, onAlerts });
    const first = runner.run();
    void runner.run();
    void runner.run();
    release();
    await first;
    expect(check).toHaveBeenCalledTimes(2);
    expect(onAlerts).toHaveBeenCalledWith(1);
  });

  it("checks every hour until stopped, and a failing check neither throws nor stops the hours", async () => {
    const clock = fakeClock();
    const check = vi.fn(async () => {
      throw new Error("database gone");
    });
    const runner = createRulesRunner({ check, scheduler: clock.scheduler });
    runner.start();
    clock.advance(HOURLY_MS - 1);
    expect(check).not.toHaveBeenCalled();
    clock.advance(1);
    await vi.waitFor(() => expect(check).toHaveBeenCalledTimes(1));
    clock.advance(HOURLY_MS);
    await vi.waitFor(() => expect(check).toHaveBeenCalledTimes(2));
    runner.stop();
    expect(clock.pending()).toBe(0);
    await runner.run();
    expect(check).toHaveBeenCalledTimes(2);
  });
});
