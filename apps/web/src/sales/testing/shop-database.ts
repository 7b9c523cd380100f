// The selling tests' shop: one shop id, and the shared fixture's database and inserts.
import type { StatementDriver, SqlValue } from "../../local-db/statement-driver";
import type { ReplicaDoors } from "../../testing/replica-doors";
import { freshShopDatabase, insertRows, NOW } from "../../local-db/testing/shop-fixture";

export const SHOP = "01JSHOP0000000000000000000";
export const AT = NOW;

export const shopDatabase = (replicas: ReplicaDoors): Promise<StatementDriver> => freshShopDatabase(replicas);

export const insert = (db: StatementDriver, table: string, rows: readonly Record<string, SqlValue>[]): Promise<void> =>
  insertRows(db, SHOP, table, rows);

/** A stored-value ledger row of the holder, moved by `delta` minor units. */
export const ledgerEntry = (uid: string, holderKind: string, holderUid: string, delta: number, currency = "SAR") => ({
  uid,
  holder_kind: holderKind,
  holder_uid: holderUid,
  amount_delta: delta,
  currency,
  reason: "test",
  created_at: AT,
});
