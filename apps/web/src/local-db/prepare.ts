// Brings an opened shop database to the declared schema and binds it to its shop.
import type { SqliteDriver } from "./driver";
import { ReplicaIntegrityError, ReplicaTenantMismatchError } from "./errors";
import { checkReplicaIntegrity, type IntegrityLevel } from "./integrity";
import { readMetaIfPresent, writeMeta } from "./meta";
import { applySchema, type ReconcileNotice } from "./reconcile";
import { SECRET_COLUMNS } from "./replica-ddl.generated";
import { createShopRepository, type ShopRepository } from "./repository/shop-repository";
import { replicaStatements } from "./schema/statements";

export interface PrepareOptions {
  tenantId: string;
  deviceId: string;
  integrity?: IntegrityLevel | "off";
  /** The schema statements; the main schema unless a caller brings its own. */
  ddl?: readonly string[];
  onSchemaNotice?: (notice: ReconcileNotice) => void;
}

export async function prepareReplica(
  driver: SqliteDriver,
  { tenantId, deviceId, integrity = "open", ddl = replicaStatements(), onSchemaNotice }: PrepareOptions,
): Promise<ShopRepository> {
  if (integrity !== "off") {
    const report = await checkReplicaIntegrity(driver, integrity);
    if (!report.ok) throw new ReplicaIntegrityError(report);
  }
  // Checked before anything is written, so another shop's file is left exactly as it was.
  const stored = await readMetaIfPresent(driver, "tenant_id");
  if (stored !== null && stored !== tenantId) throw new ReplicaTenantMismatchError(stored, tenantId);

  await driver.transaction((tx) => applySchema(tx, ddl, { withheldColumns: SECRET_COLUMNS, onNotice: onSchemaNotice }));
  await driver.transaction(async (tx) => {
    await writeMeta(tx, "tenant_id", tenantId);
    await writeMeta(tx, "device_id", deviceId);
    await writeMeta(tx, "schema_applied_at", new Date().toISOString());
  });
  return createShopRepository(driver, { tenantId, deviceId });
}
