// Errors of the local data layer that callers branch on.
import type { IntegrityReport } from "./integrity";

export class ReplicaIntegrityError extends Error {
  constructor(readonly report: IntegrityReport) {
    super(
      `the local database failed its "${report.level}" integrity check and was NOT opened: ${report.problems.join("; ")}. ` +
        "Recover without losing the shop's data: salvage what is still readable (salvageReplicaBackup), " +
        "import it into a fresh database file (importReplicaBackup), then let sync re-download the rest from the server.",
    );
    this.name = "ReplicaIntegrityError";
  }
}

export class ErasureOwedError extends Error {
  constructor(readonly owed: readonly string[]) {
    super(
      "this device owes the erase of a shop's data (it was disabled by the shop owner) and could not do it yet; " +
        "close other Wendrilo windows and reload",
    );
    this.name = "ErasureOwedError";
  }
}

export class ReplicaTenantMismatchError extends Error {
  constructor(stored: string, tenantId: string) {
    super(`replica is bound to tenant ${stored} and cannot be reopened as ${tenantId}; use a separate database file per tenant`);
    this.name = "ReplicaTenantMismatchError";
  }
}
