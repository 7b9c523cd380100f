// Product costs as goods arrive: a weighted average of what is on hand and what came in.
import { scaledRound } from "../../../common/money";

const thousandths = (qty: number): number => Math.round(qty * 1000);

/**
 * The cost after receiving: the current cost when nothing came, the received cost when nothing (or less) was on
 * hand or nothing was known of the cost, else the average weighted by the quantities.
 */
export function averageCost(onHand: number, currentCost: number, received: number, receivedCost: number): number {
  const have = thousandths(onHand);
  const got = thousandths(received);
  if (got === 0) return currentCost;
  if (have <= 0 || currentCost === 0) return receivedCost;
  return scaledRound(currentCost * have + receivedCost * got, 1, have + got);
}

/** The cost of one base unit when a unit of the given factor costs unitCost. */
export function baseUnitCost(unitCost: number, factor: number): number {
  return scaledRound(unitCost, 1000, thousandths(factor));
}
