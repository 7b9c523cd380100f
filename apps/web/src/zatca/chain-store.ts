// The counter chain of each EGS unit on this till: every document takes the next ICV and the previous
// document's hash, and an ICV once reserved is never given to another document. Reservation and commit
// are separate transactions, so a failed stamp keeps its place for the next attempt.
import { newUlid } from "../common/ulid";
import { ZATCA_DDL } from "../local-db/replica-ddl.generated";
import { WriteList, type RowValues } from "../local-db/repository/write-list";
import { selectColumns } from "../local-db/repository/sql";
import type { Row, StatementDriver } from "../local-db/statement-driver";
import { hexDigestBase64, utf8 } from "./base64";
import { ZatcaError } from "./zatca-error";

export class ChainError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "ChainError";
  }
}

export interface ChainPosition {
  readonly invoiceUid: string;
  readonly egsUnitUid: string;
  readonly icv: number;
  readonly previousHash: string;
  readonly invoiceHash: string | null;
  readonly status: "reserved" | "committed" | "burned";
  readonly note: string | null;
}

export interface ChainState {
  readonly egsUnitUid: string;
  readonly issuedIcv: number;
  readonly committedIcv: number;
  readonly lastInvoiceHash: string;
}

export interface ChainStore {
  readonly tenantId: string;
  readonly deviceId: string;
  nextChainPosition(egsUnitUid: string, invoiceUid: string): Promise<ChainPosition>;
  /** A credit note has no invoice row: its filing keeps it in zatca_credit_notes, so only the chain moves. */
  commitChainPosition(commit: { invoiceUid: string; invoiceHash: string; qr: string; uuid: string; xmlPath: string | null; creditNote?: boolean }): Promise<ChainPosition>;
  burnChainPosition(invoiceUid: string, note: string): Promise<void>;
  restoreChainPosition(restore: { egsUnitUid: string; icv: number; invoiceHash: string }): Promise<void>;
  getChainState(egsUnitUid: string): Promise<ChainState | null>;
  readChainPosition(invoiceUid: string): Promise<ChainPosition | null>;
  listUnsettledPositions(egsUnitUid: string): Promise<ChainPosition[]>;
  markReported(invoiceUids: readonly string[], status: string): Promise<number>;
}

/** The PIH of a chain's first document: base64 of the hex SHA-256 of "0". */
export const seedPreviousHash = () => hexDigestBase64(utf8("0"));

const STATUSES = new Set(["reserved", "committed", "burned"]);

function positionOf(row: Row): ChainPosition {
  const { invoice_uid, egs_unit_uid, icv, previous_hash, invoice_hash, status, note } = row;
  if (typeof invoice_uid !== "string" || typeof egs_unit_uid !== "string" || typeof previous_hash !== "string" || !Number.isSafeInteger(icv) || !STATUSES.has(status as string)) {
    throw new ChainError(`a stored chain position is damaged (invoice ${String(invoice_uid)})`);
  }
  return {
    invoiceUid: invoice_uid,
    egsUnitUid: egs_unit_uid,
    icv: icv as number,
    previousHash: previous_hash,
    invoiceHash: typeof invoice_hash === "string" ? invoice_hash : null,
    status: status as ChainPosition["status"],
    note: typeof note === "string" ? note : null,
  };
}

function stateOf(row: Row): ChainState {
  const { egs_unit_uid, issued_icv, committed_icv, last_invoice_hash } = row;
  if (typeof egs_unit_uid !== "string" || !Number.isSafeInteger(issued_icv) || !Number.isSafeInteger(committed_icv) || typeof last_invoice_hash !== "string") {
    throw new ChainError(`the stored chain of EGS unit ${String(egs_unit_uid)} is damaged`);
  }
  return { egsUnitUid: egs_unit_uid, issuedIcv: issued_icv as number, committedIcv: committed_icv as number, lastInvoiceHash: last_invoice_hash };
}

const POSITION_SQL = `SELECT * FROM "zatca_chain_positions" WHERE "invoice_uid" = ?`;
const STATE_SQL = `SELECT * FROM "zatca_chain_state" WHERE "egs_unit_uid" = ?`;

export async function openChainStore(
  db: StatementDriver,
  { tenantId, deviceId, now = () => new Date(), newId = () => newUlid() }: { tenantId: string; deviceId: string; now?: () => Date; newId?: () => string },
): Promise<ChainStore> {
  await db.transaction(async (tx) => {
    for (const sql of ZATCA_DDL) await tx.exec(sql);
  });
  const seed = await seedPreviousHash();

  async function chainRow(tx: StatementDriver, egsUnitUid: string): Promise<ChainState> {
    const row = await tx.get(STATE_SQL, [egsUnitUid]);
    if (row) {
      if (row.tenant_id !== tenantId) throw new ChainError(`EGS unit ${egsUnitUid} belongs to tenant ${String(row.tenant_id)}, not ${tenantId}`);
      return stateOf(row);
    }
    await tx.run(`INSERT INTO "zatca_chain_state" ("egs_unit_uid", "tenant_id", "issued_icv", "committed_icv", "last_invoice_hash", "updated_at") VALUES (?, ?, 0, 0, ?, ?)`, [
      egsUnitUid, tenantId, seed, now().toISOString(),
    ]);
    return { egsUnitUid, issuedIcv: 0, committedIcv: 0, lastInvoiceHash: seed };
  }

  /** The invoice row takes its stamp, with the outbox event that carries the row as it now is. */
  async function writeInvoiceStamp(tx: StatementDriver, position: ChainPosition, stamp: { invoiceHash: string; qr: string; uuid: string; xmlPath: string | null; at: string }) {
    const { invoiceUid } = position;
    const { invoiceHash, qr, uuid, xmlPath, at } = stamp;
    const invoice = await tx.get(`SELECT ${selectColumns("invoices")} FROM "invoices" WHERE "tenant_id" = ? AND "uid" = ?`, [tenantId, invoiceUid]);
    if (!invoice) throw new ChainError(`invoice ${invoiceUid} is not recorded in this replica; record the sale first`);
    const set: RowValues = {
      zatca_egs_unit_uid: position.egsUnitUid,
      zatca_uuid: uuid,
      zatca_icv: position.icv,
      zatca_hash: invoiceHash,
      zatca_prev_hash: position.previousHash,
      zatca_qr: qr,
      zatca_status: "pending",
      zatca_xml_path: xmlPath,
      updated_at: at,
    };
    const writes = new WriteList(newId, at);
    writes.update("invoices", tenantId, invoiceUid, set, { ...(invoice as RowValues), ...set });
    await writes.send(tx);
  }

  return {
    tenantId,
    deviceId,
    nextChainPosition: (egsUnitUid, invoiceUid) =>
      db.transaction(async (tx) => {
        const found = await tx.get(POSITION_SQL, [invoiceUid]);
        if (found) {
          const position = positionOf(found);
          if (position.egsUnitUid !== egsUnitUid) {
            throw new ChainError(`invoice ${invoiceUid} already holds a position in chain ${position.egsUnitUid}; it cannot be re-issued through ${egsUnitUid}`);
          }
          if (position.status === "burned") {
            throw new ChainError(`invoice ${invoiceUid} burned ICV ${position.icv}; a correction must be a NEW invoice with a new uid, so it takes a new counter value`);
          }
          return position;
        }
        const state = await chainRow(tx, egsUnitUid);
        const icv = state.issuedIcv + 1;
        const at = now().toISOString();
        await tx.run(
          `INSERT INTO "zatca_chain_positions" ("invoice_uid", "tenant_id", "egs_unit_uid", "icv", "previous_hash", "status", "reserved_at") VALUES (?, ?, ?, ?, ?, 'reserved', ?)`,
          [invoiceUid, tenantId, egsUnitUid, icv, state.lastInvoiceHash, at],
        );
        await tx.run(`UPDATE "zatca_chain_state" SET "issued_icv" = ?, "updated_at" = ? WHERE "egs_unit_uid" = ?`, [icv, at, egsUnitUid]);
        return { invoiceUid, egsUnitUid, icv, previousHash: state.lastInvoiceHash, invoiceHash: null, status: "reserved", note: null };
      }),

    commitChainPosition: ({ invoiceUid, invoiceHash, qr, uuid, xmlPath, creditNote = false }) =>
      db.transaction(async (tx) => {
        const found = await tx.get(POSITION_SQL, [invoiceUid]);
        if (!found) throw new ChainError(`invoice ${invoiceUid} has no reserved chain position; call nextChainPosition before building the invoice`);
        const position = positionOf(found);
        if (position.status === "burned") throw new ChainError(`invoice ${invoiceUid} burned ICV ${position.icv} and cannot be settled`);
        if (position.status === "committed") {
          if (position.invoiceHash === invoiceHash) return position;
          throw new ChainError(`invoice ${invoiceUid} is already committed at ICV ${position.icv} with a different hash; an ICV can never carry two documents`);
        }
        const at = now().toISOString();
        if (!creditNote) await writeInvoiceStamp(tx, position, { invoiceHash, qr, uuid, xmlPath, at });
        await tx.run(`UPDATE "zatca_chain_positions" SET "status" = 'committed', "invoice_hash" = ?, "settled_at" = ? WHERE "invoice_uid" = ?`, [invoiceHash, at, invoiceUid]);
        await tx.run(
          `UPDATE "zatca_chain_state" SET "last_invoice_hash" = ?, "committed_icv" = ?, "updated_at" = ? WHERE "egs_unit_uid" = ? AND "committed_icv" < ?`,
          [invoiceHash, position.icv, at, position.egsUnitUid, position.icv],
        );
        return { ...position, invoiceHash, status: "committed" };
      }),

    burnChainPosition: (invoiceUid, note) =>
      db.transaction(async (tx) => {
        await tx.run(`UPDATE "zatca_chain_positions" SET "status" = 'burned', "note" = ?, "settled_at" = ? WHERE "invoice_uid" = ?`, [note, now().toISOString(), invoiceUid]);
      }),

    restoreChainPosition: ({ egsUnitUid, icv, invoiceHash }) =>
      db.transaction(async (tx) => {
        if (!Number.isSafeInteger(icv) || icv < 1) throw new ZatcaError("CHAIN_ICV_INVALID", `ICV must be a positive integer, got ${icv}`);
        const state = await chainRow(tx, egsUnitUid);
        if (icv <= state.issuedIcv) return;
        await tx.run(`UPDATE "zatca_chain_state" SET "issued_icv" = ?, "committed_icv" = ?, "last_invoice_hash" = ?, "updated_at" = ? WHERE "egs_unit_uid" = ?`, [
          icv, icv, invoiceHash, now().toISOString(), egsUnitUid,
        ]);
      }),

    getChainState: async (egsUnitUid) => {
      const row = await db.get(STATE_SQL, [egsUnitUid]);
      return row ? stateOf(row) : null;
    },
    readChainPosition: async (invoiceUid) => {
      const row = await db.get(POSITION_SQL, [invoiceUid]);
      return row ? positionOf(row) : null;
    },
    listUnsettledPositions: async (egsUnitUid) =>
      (await db.all(`SELECT * FROM "zatca_chain_positions" WHERE "egs_unit_uid" = ? AND "status" = 'reserved' ORDER BY "icv"`, [egsUnitUid])).map(positionOf),
    markReported: async (invoiceUids, status) => {
      if (invoiceUids.length === 0) return 0;
      const { changes } = await db.run(
        `UPDATE "invoices" SET "zatca_status" = ?, "updated_at" = ? WHERE "tenant_id" = ? AND "uid" IN (${invoiceUids.map(() => "?").join(", ")}) AND "zatca_status" IS NOT ?`,
        [status, now().toISOString(), tenantId, ...invoiceUids, status],
      );
      return changes;
    },
  };
}

/** Opens the chain store on first use; a failed opening is tried again next time. */
export function lazyChainStore(db: StatementDriver, ids: { tenantId: string; deviceId: string }): () => Promise<ChainStore> {
  let chain: Promise<ChainStore> | null = null;
  return () => {
    chain ??= openChainStore(db, ids).catch((error: unknown) => {
      chain = null;
      throw error;
    });
    return chain;
  };
}
