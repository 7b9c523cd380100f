// Telling the cloud which invoice settled an online order. The link is kept in meta "orders.pending_links"
// (order uid → invoice uid) before the call, so a till that is offline or crashes tells it later; it goes
// once the cloud took it or refused it for good. Reads and writes of the pending links run one at a time.
import { logWarning } from "../../common/log";
import { ApiError, ApiHttpError } from "../../cloud/errors";
import { readMeta, writeMeta } from "../../local-db/meta";
import type { StatementDriver } from "../../local-db/statement-driver";

export const PENDING_LINKS_KEY = "orders.pending_links";

/** The cloud's answers that no retry can change. */
const FINAL_REFUSALS = new Set([
  "order_not_found",
  "order_not_pending",
  "order_window_closed",
  "transition_not_allowed",
  "courier_required",
  "courier_unknown",
  "invoice_already_linked",
]);

export type LinkOutcome = "linked" | "refused" | "kept";

export interface OnlineOrderLinks {
  link(orderUid: string, invoiceUid: string): Promise<LinkOutcome>;
  /** Tries every pending link once. */
  retryAll(): Promise<Record<LinkOutcome, number>>;
}

/** The stored links; entries that are not text to text are dropped with a warning, a damaged value reads as none. */
function parseLinks(text: string | null): Record<string, string> {
  if (text === null) return {};
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    logWarning(`meta ${PENDING_LINKS_KEY} is not JSON; its links are lost`);
    return {};
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) {
    logWarning(`meta ${PENDING_LINKS_KEY} is not an object; its links are lost`);
    return {};
  }
  const links: Record<string, string> = {};
  for (const [orderUid, invoiceUid] of Object.entries(value)) {
    if (typeof invoiceUid === "string" && orderUid !== "") links[orderUid] = invoiceUid;
    else logWarning(`meta ${PENDING_LINKS_KEY}: dropped the malformed link of order ${JSON.stringify(orderUid)}`);
  }
  return links;
}

/** The orders sold at this till whose link the cloud has not taken yet. */
export const readPendingOrderUids = async (db: StatementDriver): Promise<ReadonlySet<string>> =>
  new Set(Object.keys(parseLinks(await readMeta(db, PENDING_LINKS_KEY))));

export function createOnlineOrderLinks(options: {
  db: StatementDriver;
  /** The orders API's "sold" call. */
  sold: (orderUid: string, invoiceUid: string) => Promise<unknown>;
}): OnlineOrderLinks {
  const { db, sold } = options;
  let turn: Promise<unknown> = Promise.resolve();
  const inTurn = <T>(step: () => Promise<T>): Promise<T> => {
    const result = turn.then(step, step);
    turn = result.catch(() => undefined);
    return result;
  };
  const change = (edit: (links: Record<string, string>) => void) =>
    inTurn(async () => {
      const links = parseLinks(await readMeta(db, PENDING_LINKS_KEY));
      edit(links);
      await writeMeta(db, PENDING_LINKS_KEY, JSON.stringify(links));
    });

  async function attempt(orderUid: string, invoiceUid: string): Promise<LinkOutcome> {
    let outcome: LinkOutcome;
    try {
      await sold(orderUid, invoiceUid);
      outcome = "linked";
    } catch (error) {
      outcome = error instanceof ApiHttpError && FINAL_REFUSALS.has(error.code) ? "refused" : "kept";
      if (outcome === "kept" && !(error instanceof ApiError)) logWarning("linking an online order failed", error);
    }
    // A newer link of the same order stays.
    if (outcome !== "kept") await change((links) => void (links[orderUid] === invoiceUid && delete links[orderUid]));
    return outcome;
  }

  return {
    async link(orderUid, invoiceUid) {
      await change((links) => void (links[orderUid] = invoiceUid));
      return attempt(orderUid, invoiceUid);
    },
    async retryAll() {
      const pending = await inTurn(async () => parseLinks(await readMeta(db, PENDING_LINKS_KEY)));
      const counts: Record<LinkOutcome, number> = { linked: 0, refused: 0, kept: 0 };
      for (const [orderUid, invoiceUid] of Object.entries(pending)) counts[await attempt(orderUid, invoiceUid)] += 1;
      return counts;
    },
  };
}
