// Pushes the outbox in batches. A batch the cloud refuses whole is narrowed
// until the refused events are found; those are kept aside for this engine.
import { attachAttestations } from "../attestations";
import { SyncContractError, SyncRejectedError } from "../errors";
import type { PushEvent, Rejection } from "../events";
import { pushEventFromOutboxRow } from "../outbox-events";
import { accountForPush } from "../push-account";
import type { CycleContext } from "./cycle-context";
import { nextBatchSize, noteAcceptedSize, noteRefusedSize } from "./push-limit";
import type { RefusedEvent } from "./status";

export const MAX_LISTED = 1000;
const RECEIPTS_TABLE = "stock_transfer_receipts";
const NO_REASON = "the server refused this event without naming a reason";
const PUSH_PATH = "/api/sync/push";

export interface PushOutcome {
  pushed: number;
  more: boolean;
}

const refusedEvent = (event: PushEvent, reason: string): RefusedEvent => ({
  eventId: event.eventId,
  tableName: event.tableName,
  action: event.action,
  rowUid: event.rowUid,
  reason,
});

function matchRejections(rejections: readonly Rejection[], batch: readonly PushEvent[]): RefusedEvent[] {
  const matched = new Map<string, RefusedEvent>();
  for (const rejection of rejections) {
    const event = batch.find((e) =>
      rejection.eventId !== null
        ? e.eventId === rejection.eventId
        : e.tableName === rejection.tableName && e.action === rejection.action && e.rowUid === rejection.rowUid,
    );
    if (event && !matched.has(event.eventId)) matched.set(event.eventId, refusedEvent(event, rejection.reason));
  }
  return [...matched.values()];
}

// The refusal's own code, unless the status alone gave it.
const refusalReason = (error: SyncRejectedError) => (/^http_\d+$/.test(error.code) ? NO_REASON : error.code);

/** The events to offer now, in listing order, skipping quarantined and unsendable rows. */
async function sendableEvents(ctx: CycleContext): Promise<PushEvent[] | null> {
  // A listing of nothing but newly found unsendable rows is taken again past them,
  // so rows that can never be sent do not hide the sales behind them.
  for (;;) {
    const rows = await ctx.store.listOutbox(MAX_LISTED + ctx.quarantine.size + ctx.unsendable.size);
    if (rows.length === 0) return null;
    const events: PushEvent[] = [];
    let unsendable = false;
    let found = false;
    for (const row of rows) {
      if (ctx.quarantine.has(row.uid)) continue;
      if (ctx.unsendable.has(row.uid)) {
        unsendable = true;
        continue;
      }
      const event = pushEventFromOutboxRow(row);
      if (event) events.push(event);
      else {
        ctx.unsendable.add(row.uid);
        unsendable = found = true;
      }
    }
    if (events.length > 0) return events;
    if (!found) {
      if (unsendable) ctx.noteDetail("outbox batch could not be serialized");
      return null;
    }
  }
}

/** Quarantines the refused events; false when every one of them already was. */
function quarantine(ctx: CycleContext, refused: readonly RefusedEvent[]): boolean {
  const fresh = refused.filter((r) => !ctx.quarantine.has(r.eventId));
  for (const record of fresh) ctx.quarantine.set(record.eventId, record);
  if (fresh.length > 0) ctx.noteRefused(fresh);
  ctx.limit.bad = null;
  return fresh.length > 0;
}

export async function pushOutbox(ctx: CycleContext): Promise<PushOutcome> {
  const outcome: PushOutcome = { pushed: 0, more: false };
  for (let attempt = 0; attempt < ctx.maxBatchesPerCycle; attempt++) {
    const events = await sendableEvents(ctx);
    if (!events) return outcome;
    const size = nextBatchSize(ctx.limit, ctx.now(), ctx.pushBatchSize, ctx.pushLimitRecoveryMs);
    const batch = events.slice(0, size);
    let answer;
    try {
      answer = await ctx.transport.push(attachAttestations(batch, await ctx.attestations()));
    } catch (error) {
      if (!(error instanceof SyncRejectedError)) throw error;
      const matched = matchRejections(error.rejections, batch);
      if (matched.length > 0) {
        if (!quarantine(ctx, matched)) throw error;
      } else if (batch.length > 1) {
        noteRefusedSize(ctx.limit, batch.length, ctx.now());
      } else if (!quarantine(ctx, [refusedEvent(batch[0]!, refusalReason(error))])) {
        throw error;
      }
      continue;
    }
    const { settled, rejected } = accountForPush(batch, answer);
    if (settled.length === 0) throw new SyncContractError(PUSH_PATH, `the push answer accounts for none of the ${batch.length} events sent`);
    await ctx.store.clearOutbox(settled);
    if (rejected.length > 0) {
      ctx.noteRefused(rejected);
      const receipts = rejected.filter((r) => r.tableName === RECEIPTS_TABLE).map((r) => r.rowUid);
      if (receipts.length > 0) await ctx.store.holdRefusedReceipts(receipts);
    }
    noteAcceptedSize(ctx.limit, batch.length);
    outcome.pushed += settled.length - rejected.length;
  }
  outcome.more = (await ctx.store.listOutbox(MAX_LISTED + ctx.quarantine.size + ctx.unsendable.size)).some(
    (row) => !ctx.quarantine.has(row.uid) && !ctx.unsendable.has(row.uid),
  );
  return outcome;
}
