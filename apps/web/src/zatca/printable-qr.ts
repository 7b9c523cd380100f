// The check before any ZATCA QR goes to paper: a QR the printer cannot hold, or one a scanner would read
// as a different invoice, is refused with every problem named.
import { decodeBase64 } from "./base64";
import { readTlv } from "./tlv";

export class QrPayloadError extends Error {
  constructor(readonly problems: readonly string[]) {
    super(`refusing to print an invalid ZATCA QR: ${problems.join("; ")}`);
    this.name = "QrPayloadError";
  }
}

/** The byte capacity of the printer's largest QR symbol (version 22 at level M) bounds a signed QR. */
const PHASE_2_LIMIT = 779;
const PHASE_1_LIMIT = 500;

export function qrProblems(text: string): string[] {
  let bytes: Uint8Array;
  try {
    bytes = decodeBase64(text);
  } catch {
    return ["QR payload is not valid base64"];
  }
  const { entries, problems } = readTlv(bytes);
  const phase2 = entries.some((e) => e.tag >= 6);
  const limit = phase2 ? PHASE_2_LIMIT : PHASE_1_LIMIT;
  if (text.length > limit) problems.push(`payload is ${text.length} characters, over the ${limit} limit for a ${phase2 ? "Phase 2" : "Phase 1"} QR`);
  for (let tag = 1; tag <= 5; tag++) {
    const entry = entries.find((e) => e.tag === tag);
    if (!entry) problems.push(`missing required tag ${tag}`);
    else if (entry.declared === 0) problems.push(`tag ${tag} is empty`);
  }
  for (const e of entries) if (e.value.length !== e.declared) problems.push(`tag ${e.tag} declares ${e.declared} bytes but carries ${e.value.length}`);
  return problems;
}

export function assertPrintableQr(text: string): void {
  const problems = qrProblems(text);
  if (problems.length > 0) throw new QrPayloadError(problems);
}
