// The stock movements of one sale line: a product drawn from its batches first-expiry-first-out, a composite
// through its components, a quick item not at all.
import { roundQuantity } from "../../common/quantity";
import { drawFirstExpiring, type Draw, type ShelfBatch } from "./fefo";
import type { RecipeLine } from "./sale-reads";
import type { RowValues } from "./write-list";

export interface StockedLine {
  readonly line: { readonly productUid: string | null; readonly unitUid: string | null };
  /** In the line's unit. */
  readonly qty: number;
  readonly factor: number;
  /** Base units, negative for a sale; 0 for a quick item or a composite. */
  readonly baseQtyDelta: number;
  readonly recipe: readonly RecipeLine[] | null;
}

export type MovementRow = (
  productUid: string,
  unitUid: string | null,
  qtyDelta: number,
  batchUid: string | null,
  notes: string | null,
) => RowValues & { uid: string };

export function lineStock(
  plan: StockedLine,
  where: {
    /** Each product's batches as this sale has left them so far; drawing updates them. */
    readonly shelves: ReadonlyMap<string, ShelfBatch[]>;
    readonly saleDay: string;
    readonly allowExpired: boolean;
    readonly movement: MovementRow;
  },
): { movements: (RowValues & { uid: string })[]; draws: Draw[] } {
  const { line } = plan;
  const draws: Draw[] = [];
  const movements: (RowValues & { uid: string })[] = [];
  const draw = (productUid: string, need: number) => {
    const taken = drawFirstExpiring(where.shelves.get(productUid) ?? [], need, where.saleDay, where.allowExpired);
    draws.push(taken);
    return taken;
  };
  if (plan.recipe) {
    const notes = `recipe:${line.productUid}`;
    for (const component of plan.recipe) {
      const need = roundQuantity(plan.qty * plan.factor * component.qtyPerUnit);
      // A negative need (a line of negative quantity) puts the component back, without batch.
      if (need < 0) movements.push(where.movement(component.componentUid, null, -need, null, notes));
      else if (need > 0) {
        for (const slice of draw(component.componentUid, need).slices) {
          movements.push(where.movement(component.componentUid, null, -slice.qty, slice.batchUid, notes));
        }
      }
    }
  } else if (plan.baseQtyDelta > 0) {
    movements.push(where.movement(line.productUid!, line.unitUid, plan.baseQtyDelta, null, null));
  } else if (plan.baseQtyDelta < 0) {
    const { slices } = draw(line.productUid!, -plan.baseQtyDelta);
    // Nothing drawn from batches: the one movement carries the exact base change.
    const only = slices.length === 1 && slices[0]!.batchUid === null;
    for (const slice of slices) {
      movements.push(where.movement(line.productUid!, line.unitUid, only ? plan.baseQtyDelta : -slice.qty, slice.batchUid, null));
    }
  }
  return { movements, draws };
}
