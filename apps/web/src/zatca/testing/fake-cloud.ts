// A cloud for filing tests: one chain per EGS unit, moved on by what it issues and by what tills submit,
// with a switch that makes chosen documents fail as if the network had gone.
import type { ZatcaInvoiceRequest } from "../../cloud/contract/zatca-request";
import { encodeBase64 } from "../base64";
import type { IssuedInvoice, SubmissionAnswer } from "../filing";
import type { KeyVault, StampKeyRecord } from "../key-vault";
import type { Submission } from "../stamp";

export interface Numbered {
  readonly egsUnitUid: string;
  readonly icv: number;
  readonly documentUid: string;
  readonly by: "cloud" | "till";
}

export function fakeCloud() {
  const last = new Map<string, number>();
  const numbered: Numbered[] = [];
  const issued: ZatcaInvoiceRequest[] = [];
  const submitted: Submission[] = [];
  let unreachable: (uid: string) => boolean = () => false;
  const answer = (invoiceUid: string, egsUnitUid: string, icv: number): SubmissionAnswer => ({
    submissionUid: `sub-${invoiceUid}`, invoiceUid, egsUnitUid, kind: "reporting", status: "accepted", icv, invoiceUuid: `uuid-${invoiceUid}`,
    issuedAt: "2024-05-01T10:00:00Z", attempts: 1, submittedAt: "2024-05-01T10:00:01Z", createdAt: "2024-05-01T10:00:00Z", updatedAt: "2024-05-01T10:00:01Z",
    warnings: [], errors: [], acceptedWithWarnings: false, deadLetter: null,
  });
  return {
    numbered,
    issued,
    submitted,
    failFor(predicate: (uid: string) => boolean) {
      unreachable = predicate;
    },
    async issue(request: ZatcaInvoiceRequest): Promise<IssuedInvoice> {
      if (unreachable(request.invoiceUid)) throw new Error("the cloud could not be reached");
      issued.push(request);
      const icv = (last.get(request.egsUnitUid) ?? 0) + 1;
      last.set(request.egsUnitUid, icv);
      numbered.push({ egsUnitUid: request.egsUnitUid, icv, documentUid: request.invoiceUid, by: "cloud" });
      return {
        invoiceUid: request.invoiceUid, egsUnitUid: request.egsUnitUid, invoiceUuid: `uuid-${request.invoiceUid}`, icv, invoiceTypeName: "0200000", subtype: "simplified",
        qrBase64: encodeBase64(Uint8Array.from([1, 1, 65])), invoiceHash: encodeBase64(new Uint8Array(32).fill(icv)), disposition: "print",
        submission: answer(request.invoiceUid, request.egsUnitUid, icv), duplicate: false, clearedInvoiceBase64: null,
      };
    },
    async submit(submission: Submission): Promise<SubmissionAnswer> {
      if (unreachable(submission.invoiceUid)) throw new Error("the cloud could not be reached");
      submitted.push(submission);
      last.set(submission.egsUnitUid, Math.max(last.get(submission.egsUnitUid) ?? 0, submission.icv));
      numbered.push({ egsUnitUid: submission.egsUnitUid, icv: submission.icv, documentUid: submission.invoiceUid, by: "till" });
      return answer(submission.invoiceUid, submission.egsUnitUid, submission.icv);
    },
  };
}

export function memoryVault(): KeyVault & { records: Map<string, StampKeyRecord> } {
  const records = new Map<string, StampKeyRecord>();
  return {
    records,
    read: async (uid) => records.get(uid) ?? null,
    write: async (record) => void records.set(record.egsUnitUid, record),
    remove: async (uid) => void records.delete(uid),
    list: async () => [...records.keys()].sort(),
  };
}
