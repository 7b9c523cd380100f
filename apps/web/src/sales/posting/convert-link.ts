// Marks the quotation or appointment a sale came from as converted into that invoice, with its outbox event.
import { newUlid } from "../../common/ulid";
import { selectColumns } from "../../local-db/repository/sql";
import { WriteList, type RowValues } from "../../local-db/repository/write-list";
import type { StatementDriver } from "../../local-db/statement-driver";

export async function linkConvertedInvoice(
  db: StatementDriver,
  tenantId: string,
  table: "quotations" | "appointments",
  uid: string,
  invoiceUid: string,
  now: string,
): Promise<void> {
  await db.transaction(async (tx) => {
    const row = await tx.get(
      `SELECT ${selectColumns(table)} FROM "${table}" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`,
      [tenantId, uid],
    );
    if (!row) throw new Error(`no live ${table} row ${uid} to link to invoice ${invoiceUid}`);
    const set = { converted_invoice_uid: invoiceUid, updated_at: now };
    const writes = new WriteList(() => newUlid(), now);
    writes.update(table, tenantId, uid, set, { ...(row as RowValues), ...set });
    await writes.send(tx);
  });
}
