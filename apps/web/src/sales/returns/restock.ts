// Laying returned stock back onto the batches the sale drew from, in the sale's order.

export interface Slice {
  readonly batchUid: string | null;
  /** Base units, positive. */
  readonly qty: number;
}

const thousandths = (qty: number): number => Math.round(qty * 1000);

/**
 * What each batch can take back: what the sale drew from it less what earlier returns gave it, in the
 * order the sale drew. Taking from it updates it, so later lines of the same return see what is left.
 */
export class DrawnBatches {
  private readonly room: { batchUid: string; left: number }[] = [];

  constructor(drawn: readonly Slice[], givenBack: readonly Slice[]) {
    for (const slice of drawn) {
      if (slice.batchUid === null) continue;
      const entry = this.room.find((r) => r.batchUid === slice.batchUid);
      if (entry) entry.left += thousandths(slice.qty);
      else this.room.push({ batchUid: slice.batchUid, left: thousandths(slice.qty) });
    }
    for (const slice of givenBack) {
      const entry = this.room.find((r) => r.batchUid === slice.batchUid);
      if (entry) entry.left -= thousandths(slice.qty);
    }
  }

  /** qty base units laid back batch by batch; what no batch can take goes without batch. */
  layBack(qty: number): Slice[] {
    let rest = thousandths(qty);
    const slices: Slice[] = [];
    for (const entry of this.room) {
      if (rest <= 0) break;
      const take = Math.min(rest, entry.left);
      if (take <= 0) continue;
      entry.left -= take;
      rest -= take;
      slices.push({ batchUid: entry.batchUid, qty: take / 1000 });
    }
    if (rest > 0) slices.push({ batchUid: null, qty: rest / 1000 });
    return slices;
  }
}
