import type { Row } from "../../local-db/statement-driver";
import type { SupplierBalance } from "../../local-db/repository/stock-writes/supplier-balances";

/** A supplier's record as its account shows it, with what the shop owes them. */
export type SupplierDetail = Row & { uid: string; name: string; balance: SupplierBalance };
