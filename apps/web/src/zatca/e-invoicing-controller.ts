// Settings → e-invoicing, outside React: the shop's VAT number, the till's EGS unit and its wizard, the
// custody of the stamp key on this till, what waits to be filed and why, and the filing runs.
import type { z } from "zod";
import type { egsUnitSchema } from "../cloud/contract/zatca";
import { SAUDI_VAT_NUMBER, type ZatcaInvoiceRequest } from "../cloud/contract/zatca-request";
import type { StatementDriver } from "../local-db/statement-driver";
import { readStoreSettings, writeStoreSettings } from "../receipts/store-settings";
import { adoptStampKey, custodyOf, type Adopted, type StampKeyAnswer } from "./adoption";
import type { ChainStore } from "./chain-store";
import { getComplianceStatus, type ComplianceStatus } from "./compliance";
import { fileCreditNoteBatch } from "./credit-notes";
import { fileInvoiceBatch, type BatchResult, type FilingConfig, type FilingOutcome, type IssuedInvoice, type SubmissionAnswer } from "./filing";
import type { KeyVault } from "./key-vault";
import { ISSUED_SQL, type TaxSettings } from "./sale-request";
import type { Submission } from "./stamp";
import { wizardSteps, type WizardStep } from "./wizard-steps";

export type EgsUnit = z.infer<typeof egsUnitSchema>;

export interface EInvoicingApi {
  units(): Promise<{ units: EgsUnit[] }>;
  registerUnit(body: { name: string; branchUid: string }): Promise<EgsUnit>;
  putCsr(unitUid: string): Promise<EgsUnit>;
  complianceCsid(unitUid: string, body: { otp: string }): Promise<EgsUnit>;
  complianceChecks(unitUid: string): Promise<unknown>;
  productionCsid(unitUid: string): Promise<EgsUnit>;
  resume(unitUid: string): Promise<EgsUnit>;
  retire(unitUid: string): Promise<EgsUnit>;
  stampKey(unitUid: string): Promise<StampKeyAnswer>;
  issueInvoice(request: ZatcaInvoiceRequest): Promise<IssuedInvoice>;
  submit(submission: Submission): Promise<SubmissionAnswer>;
}

export interface UnfiledDocument {
  readonly kind: "invoice" | "creditNote";
  readonly uid: string;
  readonly number: string;
  readonly at: string;
  readonly reason: string | null;
}

export interface EInvoicingView {
  readonly vatNumber: string;
  readonly unit: EgsUnit | null;
  readonly unitsReachable: boolean;
  readonly steps: readonly WizardStep[];
  readonly attention: string | null;
  readonly custody: "absent" | "key_only" | "device";
  readonly vaultAvailable: boolean;
  readonly compliance: ComplianceStatus;
  readonly unfiled: readonly UnfiledDocument[];
}

export interface EInvoicingScope {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly deviceId: string;
  readonly branchUid: string;
  readonly tax: TaxSettings;
  readonly api: EInvoicingApi;
  readonly vault: KeyVault;
  readonly chain: () => Promise<ChainStore>;
  readonly storage?: { persist(): Promise<boolean> };
  readonly online: () => boolean;
  readonly now?: () => Date;
  readonly newUid: () => string;
}

/** The wizard's next actions that the till carries out with one unit operation; the OTP is the owner's. */
export const WIZARD_ACTIONS = ["register_unit", "register_again", "provide_otp", "run_compliance_checks", "request_production_csid", "resume_unit", "retire_and_reregister"] as const;
export type WizardAction = (typeof WIZARD_ACTIONS)[number];

/** A ZATCA VAT registration number: 15 digits, first and last 3. */
export const isVatNumber = (text: string): boolean => SAUDI_VAT_NUMBER.test(text);

/** The till's unit: the one bound to its branch, else one bound to no branch; retired units are gone. */
export function unitForBranch(units: readonly EgsUnit[], branchUid: string): EgsUnit | null {
  const live = units.filter((u) => u.status !== "retired");
  return live.find((u) => u.branchUid === branchUid) ?? live.find((u) => u.branchUid === null) ?? null;
}

/** The unit the till files with: its unit once active with nothing left to do. */
export const activeUnit = (unit: EgsUnit | null): EgsUnit | null => (unit && unit.status === "active" && (unit.nextAction === null || unit.nextAction === "none") ? unit : null);

export function createEInvoicingController(scope: EInvoicingScope) {
  const now = () => scope.now?.() ?? new Date();
  const lastReasons = new Map<string, string>();

  async function readUnit(): Promise<{ unit: EgsUnit | null; reachable: boolean }> {
    try {
      return { unit: unitForBranch((await scope.api.units()).units, scope.branchUid), reachable: true };
    } catch {
      return { unit: null, reachable: false };
    }
  }

  async function unfiled(): Promise<UnfiledDocument[]> {
    const invoices = await scope.db.all(
      `SELECT "uid", "invoice_number", "sold_at" FROM "invoices" WHERE "tenant_id" = ? AND "status" IN ${ISSUED_SQL} AND "deleted_at" IS NULL AND ("zatca_status" IS NULL OR "zatca_status" IN ('pending', 'failed')) ORDER BY "sold_at", "uid" LIMIT 200`,
      [scope.tenantId],
    );
    const notes = await scope.db.all(
      `SELECT "return_uid", "credit_note_number", "issued_at", "error" FROM "zatca_credit_notes" WHERE "tenant_id" = ? AND "status" IN ('pending', 'failed') ORDER BY "issued_at" LIMIT 200`,
      [scope.tenantId],
    );
    return [
      ...invoices.map((r) => ({ kind: "invoice" as const, uid: String(r.uid), number: String(r.invoice_number), at: String(r.sold_at), reason: lastReasons.get(String(r.uid)) ?? null })),
      ...notes.map((r) => ({ kind: "creditNote" as const, uid: String(r.return_uid), number: String(r.credit_note_number), at: String(r.issued_at), reason: typeof r.error === "string" ? r.error : null })),
    ];
  }

  async function custody(unit: EgsUnit | null): Promise<{ custody: EInvoicingView["custody"]; available: boolean }> {
    if (!unit) return { custody: "absent", available: true };
    try {
      return { custody: custodyOf(await scope.vault.read(unit.uid)), available: true };
    } catch {
      return { custody: "absent", available: false };
    }
  }

  function filingConfig(unit: EgsUnit, chain: ChainStore, withKey: boolean): FilingConfig {
    const observe = (uid: string, outcome: FilingOutcome) => {
      if (outcome.kind === "deferred" || outcome.kind === "unfilable") lastReasons.set(uid, outcome.reason);
      else lastReasons.delete(uid);
    };
    return {
      observe,
      db: scope.db,
      tenantId: scope.tenantId,
      egsUnitUid: unit.uid,
      tax: scope.tax,
      client: { issue: (request) => scope.api.issueInvoice(request) },
      now: scope.now,
      ...(withKey ? { stamping: { vault: scope.vault, chain, client: { submit: (s: Submission) => scope.api.submit(s) } } } : {}),
    };
  }

  return {
    async load(): Promise<EInvoicingView> {
      await scope.chain();
      const vatNumber = (await readStoreSettings(scope.db, scope.tenantId)).get("store.tax_number")?.trim() ?? "";
      const { unit, reachable } = await readUnit();
      const held = await custody(unit);
      const expired = unit?.certificateExpiresAt ? new Date(unit.certificateExpiresAt).getTime() <= now().getTime() : false;
      const blockers = held.custody === "absent" ? (["not_onboarded"] as const) : held.custody === "key_only" ? (["no_certificate"] as const) : expired ? (["certificate_expired"] as const) : [];
      const wizard = wizardSteps({ unit, hasVatNumber: isVatNumber(vatNumber), device: { available: held.available, blockers }, now: now() });
      return {
        vatNumber,
        unit,
        unitsReachable: reachable,
        steps: wizard.steps,
        attention: wizard.attention,
        custody: held.custody,
        vaultAvailable: held.available,
        compliance: await getComplianceStatus(scope.db, { tenantId: scope.tenantId, deviceId: scope.deviceId, egsUnitUid: unit?.uid ?? scope.deviceId }, now()),
        unfiled: await unfiled(),
      };
    },

    /** Saves the shop's VAT number; false when it is not a VAT number. */
    async saveVatNumber(text: string): Promise<boolean> {
      const vat = text.trim();
      if (!isVatNumber(vat)) return false;
      await writeStoreSettings(scope.db, [["store.tax_number", vat]], { tenantId: scope.tenantId, now: now().toISOString(), newUid: scope.newUid });
      return true;
    },

    /** One step of the wizard for the till's unit (or its registration when it has none). */
    async step(action: WizardAction, unit: EgsUnit | null, input: { name?: string; otp?: string } = {}): Promise<void> {
      if (action === "register_unit") {
        await scope.api.registerUnit({ name: input.name?.trim() || scope.deviceId, branchUid: scope.branchUid });
        return;
      }
      if (!unit) throw new Error("this till has no EGS unit yet");
      const operations: Record<Exclude<WizardAction, "register_unit">, () => Promise<unknown>> = {
        register_again: () => scope.api.putCsr(unit.uid),
        provide_otp: () => scope.api.complianceCsid(unit.uid, { otp: input.otp?.trim() ?? "" }),
        run_compliance_checks: () => scope.api.complianceChecks(unit.uid),
        request_production_csid: () => scope.api.productionCsid(unit.uid),
        resume_unit: () => scope.api.resume(unit.uid),
        retire_and_reregister: () => scope.api.retire(unit.uid),
      };
      await operations[action]();
    },

    /** "Activate stamping on this device": the unit's key is released to this till and kept here. */
    async adopt(unitUid: string, replaceExisting: boolean): Promise<Adopted> {
      const answer = await scope.api.stampKey(unitUid);
      return adoptStampKey({ vault: scope.vault, chain: await scope.chain(), answer, replaceExisting, storage: scope.storage, now });
    },

    /** One batch of invoices and one of credit notes for the till's active unit, while online. */
    async fileNow(unit: EgsUnit | null): Promise<{ invoices: BatchResult; creditNotes: BatchResult } | null> {
      const active = activeUnit(unit);
      if (!active || !scope.online()) return null;
      const chain = await scope.chain();
      const withKey = (await scope.vault.read(active.uid).catch(() => null)) !== null;
      const config = filingConfig(active, chain, withKey);
      const invoices = await fileInvoiceBatch(config);
      const creditNotes = await fileCreditNoteBatch(config);
      return { invoices, creditNotes };
    },
  };
}

export type EInvoicingController = ReturnType<typeof createEInvoicingController>;
