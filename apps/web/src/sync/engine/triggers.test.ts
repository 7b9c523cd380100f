import { describe, expect, it } from "vitest";
import { FakeClock } from "../../testing/fake-clock";
import { initialStatus, type SyncStatus, type SyncTrigger } from "./status";
import { installTriggers, POLL_MS, QUIET_POLL_MS, RECOUNT_MS } from "./triggers";

function fakeEngine(clock: FakeClock) {
  const calls: SyncTrigger[] = [];
  let status: SyncStatus = initialStatus(true);
  let outbox = 0;
  return {
    calls,
    setOutbox: (n: number) => (outbox = n),
    setStatus: (change: Partial<SyncStatus>) => (status = { ...status, ...change }),
    engine: {
      sync: async (trigger: SyncTrigger) => {
        calls.push(trigger);
        return { ok: true, pushed: 0, pulled: 0, bootstrapped: false, error: null };
      },
      getStatus: () => status,
      refreshPending: async () => {
        status = { ...status, pending: outbox };
      },
    },
    clock,
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the sync triggers", () => {
  it("polls every minute while notices arrive, and says the machine slept when the timer fires far too late", () => {
    const clock = new FakeClock();
    const fake = fakeEngine(clock);
    fake.setStatus({ lastSyncedAt: clock.now });
    const remove = installTriggers(fake.engine, { scheduler: clock.scheduler, now: clock.read, hearsNotices: () => true });
    clock.advance(POLL_MS - 1);
    expect(fake.calls).toEqual([]);
    clock.advance(1);
    expect(fake.calls).toEqual(["poll"]);
    // Ten minutes asleep: the timer fires once, long after it was due.
    const due = clock.nextDue()!;
    clock.now = due + 600_000 - 1;
    clock.advance(1);
    expect(fake.calls.filter((c) => c !== "local")).toEqual(["poll", "resumed"]);
    remove();
    expect(clock.pending()).toBe(0);
  });

  it.each([
    ["cycles go through without notices", {}, true],
    ["a cycle failed", { phase: "error", lastError: "network" }, false],
    ["no cycle went through yet", { lastSyncedAt: null }, false],
    ["the session is blocked", { phase: "blocked", lastError: "auth" }, false],
  ] as const)("polls at the quiet pace only while %s", (_, change, quick) => {
    const clock = new FakeClock();
    const fake = fakeEngine(clock);
    fake.setStatus({ lastSyncedAt: clock.now, ...change });
    let notices = false;
    const remove = installTriggers(fake.engine, { scheduler: clock.scheduler, now: clock.read, hearsNotices: () => notices });
    clock.advance(QUIET_POLL_MS);
    expect(fake.calls).toEqual(quick ? ["poll"] : []);
    clock.advance(POLL_MS - QUIET_POLL_MS);
    expect(fake.calls).toEqual(quick ? ["poll", "poll", "poll", "poll"] : ["poll"]);
    // Notices arrive again: back to a poll a minute.
    notices = true;
    clock.advance(POLL_MS - 1);
    expect(fake.calls).toHaveLength(quick ? 4 : 1);
    clock.advance(1);
    expect(fake.calls).toHaveLength(quick ? 5 : 2);
    remove();
  });

  it("starts a cycle when the recount finds new outbox rows, unless hidden, blocked or waiting for a retry", async () => {
    const clock = new FakeClock();
    const fake = fakeEngine(clock);
    let hidden = false;
    installTriggers(fake.engine, { scheduler: clock.scheduler, now: clock.read, isHidden: () => hidden });
    const tick = async () => {
      clock.advance(RECOUNT_MS);
      await settle();
    };
    fake.setOutbox(1);
    await tick();
    expect(fake.calls).toEqual(["local"]);
    await tick();
    expect(fake.calls).toEqual(["local"]);

    hidden = true;
    fake.setOutbox(2);
    await tick();
    expect(fake.calls).toEqual(["local"]);
    hidden = false;

    fake.setStatus({ phase: "blocked" });
    await tick();
    expect(fake.calls).toEqual(["local"]);
    fake.setStatus({ phase: "error", nextRetryAt: clock.now + 60_000 });
    fake.setOutbox(3);
    await tick();
    expect(fake.calls).toEqual(["local"]);
    fake.setStatus({ nextRetryAt: clock.now - 1 });
    fake.setOutbox(4);
    await tick();
    expect(fake.calls).toEqual(["local", "local"]);
  });

  it("answers the browser's online, offline and visibility events", () => {
    const clock = new FakeClock();
    const fake = fakeEngine(clock);
    const events = new EventTarget();
    let hidden = true;
    const remove = installTriggers(fake.engine, { scheduler: clock.scheduler, events, isHidden: () => hidden });
    events.dispatchEvent(new Event("offline"));
    events.dispatchEvent(new Event("online"));
    events.dispatchEvent(new Event("visibilitychange"));
    hidden = false;
    events.dispatchEvent(new Event("visibilitychange"));
    expect(fake.calls).toEqual(["offline", "online", "visible"]);
    remove();
    events.dispatchEvent(new Event("online"));
    expect(fake.calls).toHaveLength(3);
  });
});
