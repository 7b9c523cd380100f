// The jobs after a good sync cycle: the stock ledger's stamping and adoption,
// and the sweep of old sign-in attempts. Each runs at most once a day, writes
// in one transaction, logs one line, and rests for an hour after a failure;
// a failure never reaches the sync cycle.
import { readMeta, writeMeta } from "../../local-db/meta";
import type { StatementDriver } from "../../local-db/statement-driver";
import { sweepSignInAttempts, type SweepOutcome } from "./sign-in-sweep";
import { adoptCheckpoints, stampMovements, type AdoptionOutcome } from "./stock-ledger";

export const DAILY_MS = 86_400_000;
export const COOL_DOWN_MS = 3_600_000;
export const LEDGER_RUN_KEY = "maintenance.stock_ledger.adopted_at";
export const SWEEP_RUN_KEY = "maintenance.staff_login_attempts.swept_at";

export type SkipReason = "in_flight" | "cooling_down" | "not_due" | "policy_unknown" | "dry";

export interface MaintenanceOptions {
  db: StatementDriver;
  tenantId: string;
  /** The lockout minutes of the offline sign-in policy cached on this device, or null without one. */
  readLockoutMinutes: () => Promise<number | null>;
  /** "dry" only counts what would change. */
  mode?: "apply" | "dry";
  now?: () => number;
  log?: (line: string) => void;
}

type JobOutcome<T> = { ran: true; result: T } | { ran: false; reason: SkipReason };

export interface LedgerOutcome {
  stamped: number;
  /** Null when adoption was not due. */
  adoption: AdoptionOutcome | null;
}

export interface MaintenanceRun {
  ran: boolean;
  reason: SkipReason | null;
  result: { ledger: JobOutcome<LedgerOutcome>; sweep: JobOutcome<SweepOutcome> } | null;
}

const errorName = (error: unknown) => (error instanceof Error ? error.name : typeof error);

export function createMaintenance(options: MaintenanceOptions) {
  const { db, tenantId } = options;
  const mode = options.mode ?? "apply";
  const apply = mode === "apply";
  const now = options.now ?? Date.now;
  const log = options.log ?? ((line: string) => console.info(line));
  const coolingUntil = { ledger: 0, sweep: 0 };
  let toldNoPolicy = false;
  let running = false;

  async function due(key: string): Promise<boolean> {
    const last = Number(await readMeta(db, key));
    return !Number.isFinite(last) || last <= 0 || now() - last >= DAILY_MS;
  }

  async function guarded<T>(job: "ledger" | "sweep", name: string, work: () => Promise<JobOutcome<T>>): Promise<JobOutcome<T>> {
    if (now() < coolingUntil[job]) return { ran: false, reason: "cooling_down" };
    try {
      return await work();
    } catch (error) {
      coolingUntil[job] = now() + COOL_DOWN_MS;
      log(`wendrilo: maintenance ${name} failed (${errorName(error)}), retrying after 60 min`);
      return { ran: false, reason: "cooling_down" };
    }
  }

  const ledger = () =>
    guarded<LedgerOutcome>("ledger", "stock_ledger", async () => {
      const outbox = await db.get<{ n: number }>(`SELECT COUNT(*) AS "n" FROM "outbox"`);
      if (Number(outbox?.n ?? 0) > 0) return { ran: false, reason: "not_due" };
      // Stamping writes, so a dry run leaves it out.
      const stamped = apply ? await stampMovements(db, tenantId) : 0;
      if (stamped === null) return { ran: false, reason: "not_due" };
      if (!(await due(LEDGER_RUN_KEY))) return { ran: true, result: { stamped, adoption: null } };
      const adoption = await adoptCheckpoints(db, tenantId, apply);
      if (adoption.adopted) log(`wendrilo: maintenance stock_ledger ${mode} adopted=true boundary=${adoption.boundary} rows=${adoption.rows}`);
      else if (adoption.refusal !== "no_complete_run") {
        log(`wendrilo: maintenance stock_ledger ${mode} adopted=false refusal=${adoption.refusal} mismatches=${adoption.mismatches}`);
      }
      if (apply) await db.transaction((tx) => writeMeta(tx, LEDGER_RUN_KEY, String(now())));
      return { ran: true, result: { stamped, adoption } };
    });

  const sweep = () =>
    guarded<SweepOutcome>("sweep", "staff_login_attempts", async () => {
      if (!(await due(SWEEP_RUN_KEY))) return { ran: false, reason: "not_due" };
      const minutes = await options.readLockoutMinutes();
      if (minutes === null) {
        if (!toldNoPolicy) log("wendrilo: maintenance staff_login_attempts skipped, no cached lockout policy on this device");
        toldNoPolicy = true;
        return { ran: false, reason: "policy_unknown" };
      }
      const outcome = await sweepSignInAttempts(db, tenantId, minutes, now(), apply);
      log(`wendrilo: maintenance staff_login_attempts ${mode} window=${outcome.window}d cutoff=${outcome.cutoff} rows=${outcome.rows}`);
      if (apply) await db.transaction((tx) => writeMeta(tx, SWEEP_RUN_KEY, String(now())));
      return { ran: true, result: outcome };
    });

  return {
    async run(): Promise<MaintenanceRun> {
      if (running) return { ran: false, reason: "in_flight", result: null };
      running = true;
      try {
        const result = { ledger: await ledger(), sweep: await sweep() };
        const ran = result.ledger.ran || result.sweep.ran;
        const reason = ran ? (apply ? null : "dry") : result.ledger.ran ? null : result.ledger.reason;
        return { ran, reason, result };
      } finally {
        running = false;
      }
    },
  };
}

export type Maintenance = ReturnType<typeof createMaintenance>;
