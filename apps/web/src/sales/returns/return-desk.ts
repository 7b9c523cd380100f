// The invoices screen's returns: what each line of an invoice has left to return, and the posting of a
// return with its refusal, by code, as a value the form shows.
import { logWarning } from "../../common/log";
import { newUlid } from "../../common/ulid";
import type { StatementDriver } from "../../local-db/statement-driver";
import { roundQuantity as roundQty } from "../../common/quantity";
import { finite } from "../../local-db/repository/sale-reads";
import type { WriteGuard } from "../../staff/guard";
import type { TaxRule } from "../totals";
import { postReturn, type ReturnRequest, type ReturnResult } from "./post-return";
import { ReturnPostError, type ReturnCode, type ReturnLineCode } from "./return-errors";

export interface ReturnableLine {
  readonly itemUid: string;
  readonly productName: string;
  readonly unitName: string | null;
  readonly sold: number;
  /** Sold less what earlier returns took back. */
  readonly left: number;
}

export interface ReturnableInvoice {
  readonly uid: string;
  readonly invoiceNumber: string;
  readonly status: string;
  readonly customerUid: string | null;
  readonly lines: readonly ReturnableLine[];
}

/** What the form asks for; the desk adds who returns and the shop's tax. */
export type ReturnAsk = Pick<ReturnRequest, "invoiceUid" | "lines" | "reason" | "refundMethod">;

export type ReturnOutcome =
  | { readonly status: "posted"; readonly result: ReturnResult }
  | {
      readonly status: "refused";
      /** A ReturnPostError code, "saveFailed" when the database failed, "denied" without the right to post returns. */
      readonly code: ReturnCode | "saveFailed" | "denied";
      readonly lines: readonly { invoiceItemUid: string; code: ReturnLineCode }[];
    };


export function createReturnDesk(scope: {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly deviceId: string;
  readonly taxAt: (soldAt: string) => TaxRule;
  readonly staffUid: () => string | null;
  readonly guard: WriteGuard;
  /** This till's open shift, read as each return is posted. */
  readonly shiftUid: () => string | null | Promise<string | null>;
  readonly newId?: () => string;
  readonly now?: () => Date;
}) {
  const { db, tenantId } = scope;
  return {
    /** The invoice with each live line's sold and left quantities, or null when there is no such invoice. */
    async load(invoiceUid: string): Promise<ReturnableInvoice | null> {
      const invoice = await db.get(
        `SELECT "uid", "invoice_number", "status", "customer_uid" FROM "invoices" WHERE "tenant_id" = ? AND "uid" = ? AND "deleted_at" IS NULL`,
        [tenantId, invoiceUid],
      );
      if (!invoice) return null;
      const rows = await db.all(
        `SELECT i."uid" AS "uid", i."product_name" AS "product_name", i."unit_name" AS "unit_name", i."qty" AS "qty", ` +
          `(SELECT TOTAL(ri."qty") FROM "return_items" AS ri JOIN "returns" AS r ON r."tenant_id" = ri."tenant_id" ` +
          `AND r."uid" = ri."return_uid" WHERE ri."tenant_id" = i."tenant_id" AND ri."invoice_item_uid" = i."uid" ` +
          `AND ri."deleted_at" IS NULL AND r."deleted_at" IS NULL) AS "returned" ` +
          `FROM "invoice_items" AS i WHERE i."tenant_id" = ? AND i."invoice_uid" = ? AND i."deleted_at" IS NULL ` +
          `ORDER BY i."created_at", i."uid"`,
        [tenantId, invoiceUid],
      );
      return {
        uid: String(invoice.uid),
        invoiceNumber: String(invoice.invoice_number),
        status: String(invoice.status),
        customerUid: typeof invoice.customer_uid === "string" ? invoice.customer_uid : null,
        lines: rows.map((row) => {
          const sold = roundQty(finite(row, "qty", `invoice item ${String(row.uid)}`));
          return {
            itemUid: String(row.uid),
            productName: String(row.product_name ?? ""),
            unitName: typeof row.unit_name === "string" ? row.unit_name : null,
            sold,
            left: Math.max(0, roundQty(sold - finite(row, "returned", `invoice item ${String(row.uid)}`))),
          };
        }),
      };
    },

    async post(ask: ReturnAsk): Promise<ReturnOutcome> {
      if (!scope.guard.may("postReturn")) return { status: "refused", code: "denied", lines: [] };
      try {
        const result = await postReturn(
          db,
          { tenantId, deviceId: scope.deviceId, newId: scope.newId ?? (() => newUlid()), now: scope.now },
          { ...ask, staffUid: scope.staffUid(), shiftUid: await scope.shiftUid(), taxAt: scope.taxAt },
        );
        return { status: "posted", result };
      } catch (error) {
        if (error instanceof ReturnPostError) return { status: "refused", code: error.code, lines: error.lines };
        logWarning("a return could not be posted", error);
        return { status: "refused", code: "saveFailed", lines: [] };
      }
    },
  };
}

export type ReturnDesk = ReturnType<typeof createReturnDesk>;
