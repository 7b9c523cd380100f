// The device's branch as its receipts show it.
import type { StatementDriver } from "../local-db/statement-driver";
import type { ReceiptBranch } from "./sale-receipt";

const BRANCH_SQL = `SELECT "name_ar", "name_en", "phone", "address", "receipt_footer" FROM "branches" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`;

const textOf = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);

/**
 * The branch's name in the language, its phone, address and footer; a field the branch leaves unset
 * is absent, so the store's own shows instead. Null when the branch is not found.
 */
export async function readReceiptBranch(
  db: Pick<StatementDriver, "get">,
  tenantId: string,
  branchUid: string,
  language: string,
): Promise<ReceiptBranch | null> {
  const row = await db.get<Record<string, unknown>>(BRANCH_SQL, [tenantId, branchUid]);
  if (!row) return null;
  const arabic = textOf(row.name_ar);
  const english = textOf(row.name_en);
  const name = language.startsWith("ar") ? arabic : english || arabic;
  const fields = { name, phone: textOf(row.phone), address: textOf(row.address), footer: textOf(row.receipt_footer) };
  return Object.fromEntries(Object.entries(fields).filter(([, value]) => value !== undefined)) as ReceiptBranch;
}
