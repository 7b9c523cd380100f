// Pulls everyone else's events after the cursor and applies them page by page.
import { SyncServerError } from "../errors";
import type { CycleContext } from "./cycle-context";
import { loadSnapshot } from "./snapshot";

export interface PullOutcome {
  pulled: number;
  /** Rows the applier wrote. */
  applied: number;
  lastApplyError: string | null;
  resynced: boolean;
  more: boolean;
}

export async function pullChanges(ctx: CycleContext): Promise<PullOutcome> {
  const { store, transport } = ctx;
  const outcome: PullOutcome = { pulled: 0, applied: 0, lastApplyError: null, resynced: false, more: false };
  let since = (await store.readCursor()) ?? 0;
  for (let page = 0; page < ctx.maxBatchesPerCycle; page++) {
    const answer = await transport.pull(since, ctx.pullBatchSize);
    if (answer.resyncRequired) {
      if (outcome.resynced) throw new SyncServerError(200, "resync_requested_repeatedly", null);
      outcome.resynced = true;
      await store.resetCursor();
      await loadSnapshot(ctx);
      since = (await store.readCursor()) ?? 0;
      continue;
    }
    if (answer.events.length === 0) {
      if (answer.latestVersion > since) await store.applyBatch([], answer.latestVersion);
      return outcome;
    }
    const cursor = answer.events.reduce((top, event) => Math.max(top, event.version), since);
    const result = await store.applyBatch(answer.events, cursor);
    outcome.pulled += answer.events.length;
    outcome.applied += result.applied;
    if (result.lastError !== null) outcome.lastApplyError = result.lastError;
    since = cursor;
    if (!answer.hasMore) return outcome;
  }
  outcome.more = true;
  return outcome;
}
