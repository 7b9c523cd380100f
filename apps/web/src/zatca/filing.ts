// Filing documents with the authority through the cloud: signed on the till when it holds the unit's key
// and the document's place in that unit's chain is still ahead of the cloud's numbering, else sent as a
// request the cloud stamps. Outcomes never throw: a sale always stands.
import type { z } from "zod";
import type { issuedInvoiceSchema, submissionSchema } from "../cloud/contract/zatca";
import type { ZatcaInvoiceRequest } from "../cloud/contract/zatca-request";
import { readMeta, writeMeta } from "../local-db/meta";
import type { StatementDriver } from "../local-db/statement-driver";
import type { ChainStore } from "./chain-store";
import type { KeyVault, StampKeyRecord } from "./key-vault";
import { ISSUED_SQL, saleRequestFor, UnfilableSaleError, type Buyer, type TaxSettings } from "./sale-request";
import { buyerOf, checkedBuyer, recordBuyer } from "./invoice-buyer";
import { stampSaleOnDevice, submissionFor, type Submission } from "./stamp";

export type IssuedInvoice = z.infer<typeof issuedInvoiceSchema>;
export type SubmissionAnswer = z.infer<typeof submissionSchema>;

export type FilingOutcome =
  | { readonly kind: "stamped"; readonly submission: SubmissionAnswer }
  | { readonly kind: "filed"; readonly response: IssuedInvoice }
  | { readonly kind: "deferred"; readonly reason: string }
  | { readonly kind: "unfilable"; readonly reason: string };

export interface FilingConfig {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly egsUnitUid: string;
  readonly client: { issue(request: ZatcaInvoiceRequest): Promise<IssuedInvoice> };
  readonly tax: TaxSettings;
  readonly stamping?: {
    readonly vault: KeyVault;
    readonly chain: ChainStore;
    readonly client: { submit(submission: Submission): Promise<SubmissionAnswer> };
  };
  readonly now?: () => Date;
  /** Told each invoice's outcome, so a screen can say why one is still unfiled. */
  readonly observe?: (invoiceUid: string, outcome: FilingOutcome) => void;
}

export interface BatchResult {
  readonly attempted: number;
  readonly filed: number;
  readonly unfilable: number;
  readonly deferredReason: string | null;
}

const reasonOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The last ICV the cloud answered for a unit: on-device signing never reuses a number at or below it. */
const cloudIcvKey = (unit: string) => `zatca:cloud_icv:${unit}`;

async function cloudIcv(db: StatementDriver, unit: string): Promise<number> {
  const stored = Number(await readMeta(db, cloudIcvKey(unit)));
  return Number.isSafeInteger(stored) && stored > 0 ? stored : 0;
}

export type Disposition = { status: "reported" | "cleared" | "failed" | "pending" };

/** The status a document takes from the cloud's answer. */
export function statusOf(answer: { disposition?: string; subtype: "standard" | "simplified"; submission: { status: string } }): Disposition["status"] {
  if (answer.disposition === "void") return "failed";
  if (answer.submission.status !== "accepted") return "pending";
  return answer.subtype === "standard" ? "cleared" : "reported";
}

/** The record that may sign this document here, or null when it must go to the cloud. */
async function onDeviceSigner(config: FilingConfig, request: ZatcaInvoiceRequest): Promise<StampKeyRecord | null> {
  const stamping = config.stamping;
  if (!stamping) return null;
  const record = await stamping.vault.read(request.egsUnitUid);
  if (!record?.certificate || !record.supplier) return null;
  const position = await stamping.chain.readChainPosition(request.invoiceUid);
  if (!position) return record;
  if (position.egsUnitUid !== request.egsUnitUid) return null;
  if (position.icv > (await cloudIcv(config.db, request.egsUnitUid))) return record;
  // The cloud has numbered past this reserved place; it is never signed, so no ICV carries two documents.
  if (position.status === "reserved") await stamping.chain.burnChainPosition(request.invoiceUid, "overtaken by the cloud's numbering; filed through the cloud");
  return null;
}

/** Files one built request; `written` stores what the cloud issued against the document. */
export async function fileRequest(
  config: FilingConfig,
  request: ZatcaInvoiceRequest,
  written: (status: Disposition["status"], answer: { egsUnitUid: string; invoiceUuid: string; icv: number; invoiceHash: string; qr: string }) => Promise<void>,
): Promise<FilingOutcome> {
  const record = await onDeviceSigner(config, request);
  if (record && config.stamping) {
    try {
      const stamped = await stampSaleOnDevice({ chain: config.stamping.chain, record, tenantId: config.tenantId, request, now: config.now?.() });
      const submission = await config.stamping.client.submit(submissionFor(request, stamped));
      const subtype = stamped.invoiceTypeName.startsWith("01") ? "standard" : "simplified";
      await written(statusOf({ subtype, submission }), { egsUnitUid: record.egsUnitUid, invoiceUuid: stamped.uuid, icv: stamped.position.icv, invoiceHash: stamped.invoiceHash, qr: stamped.qr });
      return { kind: "stamped", submission };
    } catch (error) {
      return { kind: "deferred", reason: reasonOf(error) };
    }
  }
  let response: IssuedInvoice;
  try {
    response = await config.client.issue(request);
  } catch (error) {
    return { kind: "deferred", reason: reasonOf(error) };
  }
  await written(statusOf(response), { egsUnitUid: response.egsUnitUid, invoiceUuid: response.invoiceUuid, icv: response.icv, invoiceHash: response.invoiceHash, qr: response.qrBase64 });
  await followCloudChain(config, response);
  return { kind: "filed", response };
}

/** After the cloud numbered a document of a unit whose key this till holds, what it signs next follows on. */
async function followCloudChain(config: FilingConfig, answer: IssuedInvoice): Promise<void> {
  const stamping = config.stamping;
  if (!stamping || !(await stamping.vault.read(answer.egsUnitUid))) return;
  if (answer.icv > (await cloudIcv(config.db, answer.egsUnitUid))) await writeMeta(config.db, cloudIcvKey(answer.egsUnitUid), String(answer.icv));
  await stamping.chain.restoreChainPosition({ egsUnitUid: answer.egsUnitUid, icv: answer.icv, invoiceHash: answer.invoiceHash });
}

export async function fileInvoice(config: FilingConfig, invoiceUid: string, buyer?: Buyer, onResult?: (outcome: FilingOutcome) => void): Promise<FilingOutcome> {
  const outcome = await fileInvoiceOnce(config, invoiceUid, buyer);
  config.observe?.(invoiceUid, outcome);
  onResult?.(outcome);
  return outcome;
}

/** Files the sale; a buyer given here is checked before anything is reserved, and kept for its later filings. */
async function fileInvoiceOnce(config: FilingConfig, invoiceUid: string, buyer?: Buyer): Promise<FilingOutcome> {
  const { db, tenantId } = config;
  const entered = buyer === undefined ? null : checkedBuyer(buyer);
  if (entered && "problem" in entered) return { kind: "unfilable", reason: entered.problem };
  let request: ZatcaInvoiceRequest;
  try {
    const row = await db.get(`SELECT "zatca_status" FROM "invoices" WHERE "tenant_id" = ? AND "uid" = ?`, [tenantId, invoiceUid]);
    if (!row) return { kind: "unfilable", reason: `invoice ${invoiceUid} is not in this replica` };
    if (row.zatca_status === "reported" || row.zatca_status === "cleared") return { kind: "unfilable", reason: "already filed" };
    if (entered) await recordBuyer(db, invoiceUid, entered.buyer);
    request = await saleRequestFor(db, { tenantId, egsUnitUid: config.egsUnitUid, tax: config.tax }, invoiceUid, entered?.buyer ?? (await buyerOf(db, invoiceUid)));
  } catch (error) {
    if (error instanceof UnfilableSaleError) return { kind: "unfilable", reason: error.message };
    return { kind: "deferred", reason: reasonOf(error) };
  }
  return fileRequest(config, request, async (status, answer) => {
    await db.run(
      `UPDATE "invoices" SET "zatca_egs_unit_uid" = ?, "zatca_uuid" = ?, "zatca_icv" = ?, "zatca_hash" = ?, "zatca_qr" = ?, "zatca_status" = ?, "updated_at" = ? WHERE "tenant_id" = ? AND "uid" = ?`,
      [answer.egsUnitUid, answer.invoiceUuid, answer.icv, answer.invoiceHash, answer.qr, status, (config.now?.() ?? new Date()).toISOString(), tenantId, invoiceUid],
    );
  });
}

/** Files documents in order; the first deferred one stops the run, for those after it would fare no better. */
export async function fileInOrder(uids: readonly string[], file: (uid: string) => Promise<FilingOutcome>): Promise<BatchResult> {
  let filed = 0;
  let unfilable = 0;
  let attempted = 0;
  for (const uid of uids) {
    attempted++;
    const outcome = await file(uid);
    if (outcome.kind === "deferred") return { attempted, filed, unfilable, deferredReason: outcome.reason };
    if (outcome.kind === "unfilable") unfilable++;
    else filed++;
  }
  return { attempted, filed, unfilable, deferredReason: null };
}

export async function fileInvoiceBatch(config: FilingConfig, limit = 25): Promise<BatchResult> {
  const rows = await config.db.all<{ uid: string }>(
    `SELECT "uid" FROM "invoices" WHERE "tenant_id" = ? AND "status" IN ${ISSUED_SQL} AND "deleted_at" IS NULL AND ("zatca_status" IS NULL OR "zatca_status" = 'pending') ORDER BY "sold_at", "uid" LIMIT ?`,
    [config.tenantId, limit],
  );
  return fileInOrder(rows.map((r) => String(r.uid)), (uid) => fileInvoice(config, uid));
}
