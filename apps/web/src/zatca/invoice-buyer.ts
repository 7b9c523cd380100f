// The buyer entered for a sale, kept on this till so that every later filing of the sale (a retry, the
// batch) and each credit note correcting it name the same buyer, and so take the same invoice type.
import { zatcaBuyerSchema } from "../cloud/contract/zatca-request";
import { readMeta, writeMeta } from "../local-db/meta";
import type { StatementDriver } from "../local-db/statement-driver";
import { UnfilableSaleError, type Buyer } from "./sale-request";

const buyerKey = (invoiceUid: string) => `zatca:buyer:${invoiceUid}`;

/** The buyer as the request schema reads it, or what is wrong with it. */
export function checkedBuyer(buyer: unknown): { buyer: NonNullable<Buyer> } | { problem: string } {
  const parsed = zatcaBuyerSchema.safeParse(buyer);
  if (parsed.success) return { buyer: parsed.data };
  return { problem: parsed.error.issues.map((i) => (i.path.length > 0 ? `buyer.${i.path.join(".")}: ${i.message}` : i.message)).join("; ") };
}

export const recordBuyer = (db: StatementDriver, invoiceUid: string, buyer: NonNullable<Buyer>) => writeMeta(db, buyerKey(invoiceUid), JSON.stringify(buyer));

/** The buyer kept for the sale, if one was entered; a damaged record makes the sale unfilable, not simplified. */
export async function buyerOf(db: StatementDriver, invoiceUid: string): Promise<Buyer> {
  const stored = await readMeta(db, buyerKey(invoiceUid));
  if (stored === null) return undefined;
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    value = undefined;
  }
  const checked = checkedBuyer(value);
  if ("problem" in checked) throw new UnfilableSaleError(invoiceUid, `the buyer kept for invoice ${invoiceUid} is damaged: ${checked.problem}`);
  return checked.buyer;
}
