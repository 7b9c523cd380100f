// The count screen's state: a session's lines with their counts and variances, the scanner adding to them
// with undo, typed counts, posting and cancelling. A plain object the screen subscribes to.
import type { Currency } from "../common/money";
import type { StockRepository } from "../local-db/repository/stock-writes/repositories";
import { StocktakeHorizonError } from "../local-db/repository/stock-writes/stock-errors";
import { countAfterScan, countAfterUndo, scanAmount, type ScanStep } from "./scan-counter";
import { lineVariance, sessionSummary, type LineVariance, type SessionSummary } from "./variance";

export interface CounterLine {
  uid: string;
  productUid: string;
  nameAr: string;
  nameEn: string | null;
  systemQty: number;
  countedQty: number | null;
  /** null while the line must be counted again. */
  stockAtCount: number | null;
  variance: LineVariance;
}

export type ScanNotice =
  | { kind: "added"; lineUid: string; amount: number }
  | { kind: "unknown"; text: string }
  | { kind: "outOfScope"; nameAr: string; nameEn: string | null }
  | { kind: "badFactor" }
  | { kind: "undone"; lineUid: string }
  /** A scan, count or undo that failed: the screen words the error. */
  | { kind: "failed"; error: unknown };

export interface CounterState {
  lines: CounterLine[];
  summary: SessionSummary;
  notice: ScanNotice | null;
  canUndo: boolean;
  busy: boolean;
}

export function createStocktakeCounter(deps: {
  repo: StockRepository;
  sessionUid: string;
  currency: Currency;
}) {
  const { repo, sessionUid, currency } = deps;
  const listeners = new Set<() => void>();
  const steps: ScanStep[] = [];
  let state: CounterState = { lines: [], summary: sessionSummary([]), notice: null, canUndo: false, busy: false };
  // Scans arrive faster than the database answers: each waits for the one before.
  let queue: Promise<unknown> = Promise.resolve();

  const set = (next: Partial<CounterState>) => {
    state = { ...state, ...next, canUndo: steps.length > 0 };
    state.summary = sessionSummary(state.lines.map((line) => line.variance));
    for (const listener of listeners) listener();
  };

  const figures = (line: Omit<CounterLine, "variance">, cost: number): CounterLine => ({
    ...line,
    variance: lineVariance({ countedQty: line.countedQty, stockAtCount: line.stockAtCount, costPrice: cost }, currency),
  });

  const costs = new Map<string, number>();

  async function stockAt(lineUid: string, countedQty: number | null, systemQty: number): Promise<number | null> {
    if (countedQty === null) return systemQty;
    try {
      return (await repo.getStocktakeCount(lineUid))?.stockAtCount ?? null;
    } catch (error) {
      if (error instanceof StocktakeHorizonError) return null;
      throw error;
    }
  }

  async function load(): Promise<void> {
    const rows = await repo.listStocktakeLines(sessionUid);
    const lines = await Promise.all(
      rows.map(async (row) => {
        costs.set(row.uid, row.cost_price);
        return figures(
          {
            uid: row.uid,
            productUid: row.product_uid,
            nameAr: row.name_ar,
            nameEn: row.name_en,
            systemQty: row.system_qty,
            countedQty: row.counted_qty,
            stockAtCount: await stockAt(row.uid, row.counted_qty, row.system_qty),
          },
          row.cost_price,
        );
      }),
    );
    set({ lines });
  }

  function serially<T>(work: () => Promise<T>): Promise<T> {
    const run = queue.then(work, work);
    queue = run.catch(() => undefined);
    return run;
  }

  async function write(lineUid: string, qty: number | null, recount = false): Promise<void> {
    const answer = await repo.setCountedQty(lineUid, qty, { recount });
    if (!answer) return;
    set({
      lines: state.lines.map((line) =>
        line.uid === lineUid ? figures({ ...line, countedQty: answer.countedQty, stockAtCount: answer.stockAtCount }, costs.get(lineUid) ?? 0) : line,
      ),
    });
  }

  const failed = (error: unknown) => set({ notice: { kind: "failed", error } });

  return {
    getState: () => state,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    load: () => serially(load).catch(failed),
    /** What the scanner typed: adds the scanned unit's factor to its line. */
    scan: (text: string) =>
      serially(async () => {
        const found = await repo.resolveStocktakeScan(sessionUid, text);
        if (found.kind === "unknown") return set({ notice: { kind: "unknown", text: text.trim() } });
        if (found.kind === "outOfScope") return set({ notice: { kind: "outOfScope", nameAr: found.nameAr, nameEn: found.nameEn } });
        const amount = scanAmount(found.factor);
        if (amount === null) return set({ notice: { kind: "badFactor" } });
        await write(found.lineUid, countAfterScan(found.countedQty, amount));
        steps.push({ lineUid: found.lineUid, amount, hadCount: found.countedQty !== null });
        set({ notice: { kind: "added", lineUid: found.lineUid, amount } });
      }).catch(failed),
    undo: () =>
      serially(async () => {
        const step = steps.at(-1);
        const line = step && state.lines.find((l) => l.uid === step.lineUid);
        if (!step || !line) return;
        await write(step.lineUid, countAfterUndo(line.countedQty, step));
        steps.pop();
        set({ notice: { kind: "undone", lineUid: step.lineUid } });
      }).catch(failed),
    /** A typed count, or null to clear it; recount counts an unchanged figure again. */
    setCount: (lineUid: string, qty: number | null, recount = false) => serially(() => write(lineUid, qty, recount)).catch(failed),
    post: () =>
      serially(() => repo.postStocktake(sessionUid)),
    cancel: () =>
      serially(async () => {
        await repo.cancelStocktake(sessionUid);
      }),
  };
}

export type StocktakeCounter = ReturnType<typeof createStocktakeCounter>;
