// What ties a cart to the restaurant's table order it was sent from. It travels inside the held cart and the
// open cart, so a cart resumed after a reload still settles its order; what comes back is checked first.
import { z } from "zod";

/** A quantity of one line of the table order. */
export interface LinePart {
  readonly lineId: string;
  readonly qty: number;
}

export interface TableLink {
  readonly orderUid: string;
  readonly tableUid: string;
  readonly label: string;
  readonly parts: readonly LinePart[];
}

const MAX_PARTS = 1000;

export const tableLinkSchema = z.object({
  orderUid: z.string().min(1).max(64),
  tableUid: z.string().max(64),
  label: z.string().max(200),
  parts: z
    .array(z.object({ lineId: z.string().min(1).max(128), qty: z.number().positive().finite() }))
    .max(MAX_PARTS),
});

/** The link as stored, or null when there is none or it cannot be read. */
export function readTableLink(value: unknown): TableLink | null {
  const parsed = tableLinkSchema.safeParse(value);
  return parsed.success ? parsed.data : null;
}
