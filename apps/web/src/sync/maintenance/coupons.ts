// Coupon use counts follow the invoices this till holds, its own and pulled ones.
// Device-local: every till recounts after pulling, so nothing goes to the outbox.
import type { StatementDriver } from "../../local-db/statement-driver";

const USES =
  `(SELECT COUNT(*) FROM "invoices" AS i WHERE i."tenant_id" = "coupons"."tenant_id" ` +
  `AND i."coupon_uid" = "coupons"."uid" AND i."deleted_at" IS NULL)`;

/** The number of coupons whose count changed. */
export function recountCouponRedemptions(db: StatementDriver, tenantId: string): Promise<number> {
  return db.transaction(async (tx) => {
    const { changes } = await tx.run(
      `UPDATE "coupons" SET "used_count" = ${USES} ` +
        `WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "used_count" IS NOT ${USES}`,
      [tenantId],
    );
    return changes;
  });
}
