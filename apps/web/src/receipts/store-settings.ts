// Reading and writing the shop's store_settings rows, each write with its outbox event.
import { OUTBOX_INSERT_SQL } from "../local-db/replica-ddl.generated";
import type { StatementDriver } from "../local-db/statement-driver";

export interface SettingWriteContext {
  readonly tenantId: string;
  /** ISO-8601 UTC. */
  readonly now: string;
  /** A fresh time-ordered id for each call. */
  readonly newUid: () => string;
}

const SELECT_LIVE = `SELECT "key", "value" FROM "store_settings" WHERE "tenant_id" = ? AND "deleted_at" IS NULL`;

// The key stays unique among live rows; a row that exists keeps its uid and creation time.
const UPSERT =
  `INSERT INTO "store_settings" ("uid", "tenant_id", "key", "value", "created_at", "updated_at") VALUES (?, ?, ?, ?, ?, ?) ` +
  `ON CONFLICT ("tenant_id", "key") WHERE "deleted_at" IS NULL DO UPDATE SET "value" = excluded."value", "updated_at" = excluded."updated_at"`;

const SELECT_ROW = `SELECT "uid", "tenant_id", "key", "value", "created_at", "updated_at", "deleted_at" FROM "store_settings" WHERE "tenant_id" = ? AND "key" = ? AND "deleted_at" IS NULL`;

/** The shop's live settings by key; rows with a non-text key or value are left out. */
export async function readStoreSettings(db: Pick<StatementDriver, "all">, tenantId: string): Promise<Map<string, string>> {
  const rows = await db.all<{ key: unknown; value: unknown }>(SELECT_LIVE, [tenantId]);
  const values = new Map<string, string>();
  for (const row of rows) if (typeof row.key === "string" && typeof row.value === "string") values.set(row.key, row.value);
  return values;
}

/** Writes every setting in one transaction: all of them with their outbox events, or none. */
export async function writeStoreSettings(
  db: Pick<StatementDriver, "transaction">,
  entries: readonly (readonly [key: string, value: string])[],
  context: SettingWriteContext,
): Promise<void> {
  await db.transaction(async (tx) => {
    for (const [key, value] of entries) {
      const uid = context.newUid();
      await tx.run(UPSERT, [uid, context.tenantId, key, value, context.now, context.now]);
      const row = await tx.get<Record<string, unknown>>(SELECT_ROW, [context.tenantId, key]);
      if (!row || typeof row.uid !== "string") throw new Error(`store setting ${key} was not written`);
      await tx.run(OUTBOX_INSERT_SQL, [
        context.newUid(),
        "store_settings",
        row.uid === uid ? "insert" : "update",
        row.uid,
        JSON.stringify(row),
        context.now,
      ]);
    }
  });
}
