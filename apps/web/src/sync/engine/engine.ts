// Keeps one shop database in step with the cloud: a cycle pushes the outbox,
// pulls other devices' events and, for an empty database, loads the snapshot.
// Cycles never overlap; failures back off; a refused session blocks until resumed.
import type { Attestation } from "../../cloud/claims";
import { SyncRejectedError, SyncServerError } from "../errors";
import type { SyncTransport } from "../transport";
import { DEFAULT_BACKOFF, retryDelay, type BackoffPolicy } from "./backoff";
import type { CycleContext } from "./cycle-context";
import { pullChanges } from "./pull";
import { BAD_FORGOTTEN_AFTER_MS, PUSH_BATCH, freshPushLimit } from "./push-limit";
import { pushOutbox } from "./push";
import { realScheduler, type Scheduler } from "./scheduler";
import { SNAPSHOT_PAGE, loadSnapshot } from "./snapshot";
import {
  MAX_REJECTED,
  failureKind,
  initialStatus,
  refusedText,
  type RefusedEvent,
  type SyncErrorKind,
  type SyncStatus,
  type SyncTrigger,
} from "./status";
import type { SyncStore } from "./store";

export interface SyncEngineOptions {
  store: SyncStore;
  transport: SyncTransport;
  /** The stored attestations of this shop and device. */
  attestations?: () => Promise<readonly Attestation[]> | readonly Attestation[];
  now?: () => number;
  scheduler?: Scheduler;
  random?: () => number;
  isOnline?: () => boolean;
  backoff?: BackoffPolicy;
  pushBatchSize?: number;
  pushLimitRecoveryMs?: number;
  pullBatchSize?: number;
  snapshotPageSize?: number;
  maxBatchesPerCycle?: number;
  /** Runs in the background after each good cycle. */
  maintenance?: () => Promise<unknown>;
  log?: (line: string, error?: unknown) => void;
}

export interface CycleResult {
  ok: boolean;
  pushed: number;
  pulled: number;
  bootstrapped: boolean;
  error: SyncErrorKind | null;
}

const COUPONS_FAILED = "coupon usage counts could not be refreshed: ";
const TICKETS_FAILED = "restaurant tickets could not be settled from pulled sales: ";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export class SyncEngine {
  readonly #store: SyncStore;
  readonly #now: () => number;
  readonly #scheduler: Scheduler;
  readonly #random: () => number;
  readonly #isOnline: () => boolean;
  readonly #backoff: BackoffPolicy;
  readonly #maintenance: (() => Promise<unknown>) | undefined;
  readonly #log: (line: string, error?: unknown) => void;
  readonly #ctx: CycleContext;
  #status: SyncStatus;
  readonly #listeners = new Set<(status: SyncStatus) => void>();
  #running: Promise<CycleResult> | null = null;
  #wanted = false;
  #stopped = false;
  #retryTimer: unknown = null;
  #cycleDetail: string | null = null;
  #cycleBootstrapped = false;

  constructor(options: SyncEngineOptions) {
    this.#store = options.store;
    this.#now = options.now ?? Date.now;
    this.#scheduler = options.scheduler ?? realScheduler;
    this.#random = options.random ?? Math.random;
    this.#isOnline = options.isOnline ?? (() => globalThis.navigator?.onLine ?? true);
    this.#backoff = options.backoff ?? DEFAULT_BACKOFF;
    this.#maintenance = options.maintenance;
    this.#log = options.log ?? ((line, error) => console.error(line, error));
    this.#status = initialStatus(this.#isOnline());
    this.#ctx = {
      store: options.store,
      transport: options.transport,
      attestations: options.attestations ?? (() => []),
      now: this.#now,
      pushBatchSize: options.pushBatchSize ?? PUSH_BATCH,
      pushLimitRecoveryMs: options.pushLimitRecoveryMs ?? BAD_FORGOTTEN_AFTER_MS,
      pullBatchSize: options.pullBatchSize ?? 500,
      snapshotPageSize: options.snapshotPageSize ?? SNAPSHOT_PAGE,
      maxBatchesPerCycle: options.maxBatchesPerCycle ?? 20,
      limit: freshPushLimit(),
      quarantine: new Map(),
      unsendable: new Set(),
      noteRefused: (records) => this.#noteRefused(records),
      noteDetail: (detail) => {
        this.#cycleDetail = detail;
      },
      noteSnapshot: (tables) => this.#update({ snapshotPending: tables !== null, snapshotTables: tables }),
      noteBootstrapped: () => {
        this.#cycleBootstrapped = true;
      },
    };
  }

  getStatus(): SyncStatus {
    return this.#status;
  }

  subscribe(listener: (status: SyncStatus) => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  /** Runs a cycle, or joins the running one and asks for another after it. */
  sync(trigger: SyncTrigger): Promise<CycleResult> {
    if (this.#running) {
      this.#wanted = true;
      return this.#running;
    }
    const running = this.#cycle(trigger).then(({ more, ...result }) => {
      this.#running = null;
      const again = this.#wanted || more;
      this.#wanted = false;
      if (again && !this.#stopped && this.#status.phase !== "blocked") void this.sync("continue");
      return result;
    });
    this.#running = running;
    return running;
  }

  /** Resolves once no cycle runs and none follows. */
  async whenIdle(): Promise<void> {
    while (this.#running) await this.#running;
  }

  /** Recounts the outbox and publishes when the figure or its staleness changed. */
  async refreshPending(): Promise<void> {
    const counted = await this.#count();
    if (counted.pending !== this.#status.pending || counted.pendingStale !== this.#status.pendingStale) this.#update(counted);
  }

  resume(): void {
    this.#stopped = false;
    if (this.#status.phase === "blocked") {
      this.#update({ phase: "idle", lastError: null, lastErrorDetail: null, lastErrorReason: null, attempt: 0 });
    }
  }

  stop(): void {
    this.#stopped = true;
    this.#cancelRetry();
  }

  async #cycle(trigger: SyncTrigger): Promise<CycleResult & { more: boolean }> {
    const result = { ok: false, pushed: 0, pulled: 0, bootstrapped: false, error: null as SyncErrorKind | null, more: false };
    if (this.#stopped || this.#status.phase === "blocked") {
      return { ...result, error: this.#status.phase === "blocked" ? (this.#status.lastError ?? "auth") : null };
    }
    this.#cancelRetry();
    if (!this.#isOnline()) {
      this.#update({ lastTrigger: trigger, phase: "offline", online: false, nextRetryAt: null, ...(await this.#count()) });
      return { ...result, error: "network" };
    }
    this.#cycleDetail = null;
    this.#cycleBootstrapped = false;
    this.#update({ lastTrigger: trigger, phase: "syncing", online: true, nextRetryAt: null });
    try {
      if ((await this.#store.readCursor()) === null) await loadSnapshot(this.#ctx);
      const pushed = await pushOutbox(this.#ctx);
      const pulled = await pullChanges(this.#ctx);
      const bootstrapped = this.#cycleBootstrapped;
      const repaired = await this.#store.repairLostReceipts();
      const changed = bootstrapped || pulled.applied > 0 || repaired.length > 0;
      const followUp = changed ? await this.#followUps() : null;
      const detail = pulled.lastApplyError ?? this.#cycleDetail ?? followUp;
      this.#update({
        phase: "idle",
        online: true,
        ...(await this.#count()),
        lastSyncedAt: this.#now(),
        lastError: null,
        lastErrorReason: null,
        lastErrorDetail: detail,
        attempt: 0,
        nextRetryAt: null,
        revision: this.#status.revision + (changed || pulled.resynced ? 1 : 0),
        bootstrapped: true,
        ...(await this.#listings()),
      });
      this.#runMaintenance();
      return { ok: true, pushed: pushed.pushed, pulled: pulled.pulled, bootstrapped, error: null, more: pushed.more || pulled.more };
    } catch (error) {
      const bootstrapped = this.#cycleBootstrapped;
      return { ...result, bootstrapped, error: await this.#fail(error, bootstrapped) };
    }
  }

  // Coupon counts and restaurant tickets follow pulled data; their failures become the cycle's detail.
  async #followUps(): Promise<string | null> {
    let text: string | null = null;
    await this.#store.recountCouponRedemptions().catch((error: unknown) => {
      text = COUPONS_FAILED + messageOf(error);
    });
    await this.#store.settleTicketsOfPulledSales().catch((error: unknown) => {
      text = TICKETS_FAILED + messageOf(error);
    });
    return text;
  }

  async #fail(error: unknown, bootstrapped: boolean): Promise<SyncErrorKind> {
    const kind = failureKind(error);
    const online = this.#isOnline();
    const common = {
      online,
      lastError: kind,
      lastErrorDetail: messageOf(error),
      lastErrorReason: error instanceof SyncServerError ? error.reason : null,
      revision: this.#status.revision + (bootstrapped ? 1 : 0),
      ...(await this.#count()),
    };
    this.#cancelRetry();
    if (kind === "auth") {
      this.#update({ ...common, phase: "blocked", attempt: 0, nextRetryAt: null });
    } else if (error instanceof SyncRejectedError) {
      this.#update({ ...common, phase: online ? "error" : "offline", attempt: this.#status.attempt + 1, nextRetryAt: null });
    } else {
      const attempt = this.#status.attempt + 1;
      const delay = retryDelay(attempt, this.#random(), this.#backoff);
      this.#retryTimer = this.#scheduler.setTimeout(() => {
        this.#retryTimer = null;
        void this.sync("retry");
      }, delay);
      this.#update({ ...common, phase: online ? "error" : "offline", attempt, nextRetryAt: this.#now() + delay });
    }
    return kind;
  }

  /** Forgets a clash once someone has seen to it. */
  async dismissClash(id: string): Promise<void> {
    await this.#store.dismissClash(id);
    this.#update(await this.#listings());
  }

  // What the applier kept for people to see; a failed read keeps the previous lists.
  async #listings(): Promise<Partial<Pick<SyncStatus, "clashes" | "unheldUpdates">>> {
    try {
      const [clashes, unheld] = await Promise.all([this.#store.listClashes(), this.#store.listUnheldUpdates()]);
      return { clashes, unheldUpdates: unheld.map(({ tableName, rowUid, keptAt }) => ({ tableName, rowUid, keptAt })) };
    } catch {
      return {};
    }
  }

  #runMaintenance(): void {
    if (!this.#maintenance) return;
    this.#maintenance().catch((error: unknown) => this.#log("[wendrilo] maintenance after sync failed:", error));
  }

  #noteRefused(records: readonly RefusedEvent[]): void {
    this.#cycleDetail = refusedText(records);
    this.#update({ rejected: [...this.#status.rejected, ...records].slice(-MAX_REJECTED) });
  }

  async #count(): Promise<Pick<SyncStatus, "pending" | "pendingStale">> {
    try {
      return { pending: await this.#store.countOutbox(), pendingStale: false };
    } catch {
      return { pending: this.#status.pending, pendingStale: true };
    }
  }

  #cancelRetry(): void {
    if (this.#retryTimer !== null) this.#scheduler.clearTimeout(this.#retryTimer);
    this.#retryTimer = null;
  }

  #update(change: Partial<SyncStatus>): void {
    this.#status = { ...this.#status, ...change };
    for (const listener of this.#listeners) listener(this.#status);
  }
}
