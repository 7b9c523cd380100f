// The selling session's writes, one at a time in the order asked: guard moments, the open cart, and the
// tasks that must come after them (holding a cart, posting a sale). A guard moment or cart save that fails
// is kept and written again later; until then the session shows it as unsaved, so nothing is only logged.
// The open cart is written once the changed cart has been drawn, or before any later write, whichever is first.
import { logWarning } from "../common/log";
import type { StatementDriver } from "../local-db/statement-driver";
import type { AfterPaint } from "./after-paint";
import type { Cart } from "./cart";
import type { GuardMoment } from "./guard-moments";
import { saveOpenCart } from "./open-cart-store";
import type { TillEventContext } from "./till-event-row";
import { recordGuardMoment } from "./till-events";

export interface PendingGuard {
  readonly moment: GuardMoment;
  /** Fixed when the moment happened, so a later retry writes the same row. */
  readonly context: TillEventContext;
  readonly eventUid: string;
}

export interface WriteStatus {
  /** Guard moments not yet in the database. */
  readonly unsavedGuards: number;
  /** The last save of the open cart failed and waits for its retry. */
  readonly cartUnsaved: boolean;
}

export interface SellingWritesDeps {
  readonly db: StatementDriver;
  readonly now: () => Date;
  readonly retryDelayMs: number;
  /** Told after every attempt. */
  readonly onStatus: (status: WriteStatus) => void;
  /** When a cart save is started: after the frame that draws the change. */
  readonly afterPaint: AfterPaint;
}

export function createSellingWrites(deps: SellingWritesDeps) {
  const { db } = deps;
  let chain: Promise<void> = Promise.resolve();
  const guards: PendingGuard[] = [];
  let cartToSave: Cart | null = null;
  let cartUnsaved = false;
  let flushQueued = false;
  /** A cart save waits for the frame; any write asked for meanwhile takes it along first. */
  let saveWaiting = false;
  let retryTimer: ReturnType<typeof setTimeout> | null = null;
  let closed = false;

  /** Runs the task after every write asked for before it. */
  function serial<T>(task: () => Promise<T>): Promise<T> {
    startWaitingSave();
    const result = chain.then(task);
    chain = result.then(
      () => undefined,
      () => undefined,
    );
    return result;
  }

  function retryLater(): void {
    if (closed || retryTimer !== null) return;
    retryTimer = setTimeout(() => {
      retryTimer = null;
      requestFlush();
    }, deps.retryDelayMs);
  }

  async function flush(): Promise<void> {
    let failed = false;
    while (guards.length > 0) {
      const next = guards[0]!;
      try {
        await recordGuardMoment(db, next.moment, next.context, next.eventUid);
        guards.shift();
      } catch (error) {
        logWarning(`could not write the ${next.moment.kind} event; it is kept for the next try`, error);
        failed = true;
        break;
      }
    }
    if (cartToSave !== null) {
      const cart = cartToSave;
      cartToSave = null;
      try {
        await saveOpenCart(db, cart, deps.now().toISOString());
        cartUnsaved = false;
      } catch (error) {
        logWarning("could not save the open cart; it is kept for the next try", error);
        cartToSave ??= cart;
        cartUnsaved = true;
        failed = true;
      }
    }
    if (failed) retryLater();
    deps.onStatus({ unsavedGuards: guards.length, cartUnsaved });
  }

  function startWaitingSave(): void {
    if (!saveWaiting) return;
    saveWaiting = false;
    requestFlush();
  }

  function requestFlush(): void {
    if (flushQueued || closed) return;
    flushQueued = true;
    void serial(async () => {
      flushQueued = false;
      await flush();
    });
  }

  return {
    serial,
    recordGuard(guard: PendingGuard): void {
      guards.push(guard);
      requestFlush();
    },
    /** Only the latest cart is worth writing: an earlier one still waiting is replaced. */
    saveCart(cart: Cart): void {
      cartToSave = cart;
      if (flushQueued || saveWaiting) return;
      saveWaiting = true;
      deps.afterPaint(startWaitingSave);
    },
    /** Tries the kept writes again now. */
    retry: requestFlush,
    /** Resolves once every write asked for so far has been tried. */
    settled: (): Promise<void> => serial(async () => undefined),
    close(): void {
      // A save still waiting for its frame is a write already asked for.
      startWaitingSave();
      closed = true;
      if (retryTimer !== null) clearTimeout(retryTimer);
      retryTimer = null;
    },
  };
}

export type SellingWrites = ReturnType<typeof createSellingWrites>;
