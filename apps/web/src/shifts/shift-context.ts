import type { StatementDriver } from "../local-db/statement-driver";
import type { Currency } from "../common/money";

/** What every shift operation works in: the shop database, the shop, this till and who is signed in. */
export interface ShiftContext {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly deviceId: string;
  /** The signed-in staff member, or null with no one signed in. */
  readonly staffUid: string | null;
  readonly currency: Currency;
  readonly now: () => Date;
  readonly newId: () => string;
}
