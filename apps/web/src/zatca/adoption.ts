// Adopting the unit's stamp key on this till: the key is imported so that it can sign and never leave,
// the certificate must certify that very key, and the chain continues from the cloud's last number.
import type { z } from "zod";
import type { stampKeySchema } from "../cloud/contract/zatca";
import { decodeBase64, utf8 } from "./base64";
import { pemBody, readCertificate } from "./certificate";
import type { ChainStore } from "./chain-store";
import type { KeyVault } from "./key-vault";
import { supplierSchema } from "./supplier";

export type StampKeyAnswer = z.infer<typeof stampKeySchema>;

export class AdoptionError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "AdoptionError";
  }
}

export interface Adopted {
  readonly egsUnitUid: string;
  readonly egsSerialNumber: string;
  readonly durability: "persistent" | "best_effort";
  readonly chainIcv: number;
  readonly replaced: boolean;
}

const ECDSA = { name: "ECDSA", namedCurve: "P-256" } as const;
const SIGNING = { name: "ECDSA", hash: "SHA-256" } as const;

async function refused(attempt: () => Promise<unknown>): Promise<boolean> {
  try {
    await attempt();
    return false;
  } catch {
    return true;
  }
}

/** A key that reports itself extractable, or lets any format out, or can be wrapped, is refused. */
async function assertKeyStays(key: CryptoKey): Promise<void> {
  const leaked: string[] = [];
  for (const format of ["pkcs8", "jwk", "raw"] as const) if (!(await refused(() => crypto.subtle.exportKey(format, key)))) leaked.push(format);
  const wrapping = await crypto.subtle.generateKey({ name: "AES-GCM", length: 256 }, false, ["wrapKey"]);
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const wrapRefused = await refused(() => crypto.subtle.wrapKey("pkcs8", key, wrapping, { name: "AES-GCM", iv }));
  if (key.extractable || leaked.length > 0 || !wrapRefused) {
    throw new AdoptionError(
      `the stamp key is exportable in this runtime (flag=${key.extractable}, leaked=[${leaked.join(", ")}], wrapRefused=${wrapRefused}); a till must not sign with a key that can be copied off the device`,
    );
  }
}

async function importPrivateKey(pkcs8Base64: string): Promise<CryptoKey> {
  let bytes: Uint8Array | null = null;
  try {
    bytes = decodeBase64(pkcs8Base64);
    return await crypto.subtle.importKey("pkcs8", bytes as BufferSource, ECDSA, false, ["sign"]);
  } catch {
    // The cause would describe the key's bytes; the message names the field only.
    throw new AdoptionError("privateKeyPkcs8 is not a P-256 private key in PKCS#8 form");
  } finally {
    bytes?.fill(0);
  }
}

export async function adoptStampKey(args: {
  vault: KeyVault;
  chain: ChainStore;
  answer: StampKeyAnswer;
  replaceExisting?: boolean;
  storage?: { persist(): Promise<boolean> } | undefined;
  now?: () => Date;
}): Promise<Adopted> {
  const { vault, chain, answer } = args;
  const unit = answer.egsUnitUid;
  const existing = await vault.read(unit);
  if (existing && !args.replaceExisting) {
    throw new AdoptionError(`EGS unit ${unit} already holds a stamp key on this device. Adopting again replaces it; pass replaceExisting when the owner has chosen to re-adopt this till.`);
  }
  const supplier = supplierSchema.safeParse(answer.supplier);
  if (!supplier.success) throw new AdoptionError(`the released seller details are not usable: ${supplier.error.issues.map((i) => i.path.join(".")).join(", ")}`);

  const privateKey = await importPrivateKey(answer.privateKeyPkcs8);
  await assertKeyStays(privateKey);

  let certificate: string;
  let publicKeyInfo: Uint8Array;
  try {
    certificate = pemBody(answer.certificatePem);
    publicKeyInfo = readCertificate(decodeBase64(certificate)).publicKeyInfo;
  } catch (error) {
    throw new AdoptionError(error instanceof Error ? error.message : String(error));
  }
  const publicKey = await crypto.subtle.importKey("spki", publicKeyInfo as BufferSource, ECDSA, true, ["verify"]).catch(() => {
    throw new AdoptionError(`the certificate released for EGS unit ${unit} does not carry a P-256 public key`);
  });
  const probe = utf8(`wendrilo:adopt:${unit}`);
  const signature = await crypto.subtle.sign(SIGNING, privateKey, probe as BufferSource);
  if (!(await crypto.subtle.verify(SIGNING, publicKey, signature, probe as BufferSource))) {
    throw new AdoptionError(
      `the certificate released for EGS unit ${unit} certifies a different key than the one released with it, so every invoice this till stamped would fail validation at ZATCA. Nothing has been stored; ask for the key again.`,
    );
  }

  const granted = await (args.storage?.persist() ?? Promise.resolve(false)).catch(() => false);
  if (answer.chain.icv > 0) await chain.restoreChainPosition({ egsUnitUid: unit, icv: answer.chain.icv, invoiceHash: answer.chain.previousInvoiceHash });
  await vault.write({
    egsUnitUid: unit,
    keys: { privateKey, publicKey },
    csr: null,
    certificate,
    supplier: supplier.data,
    invoiceTypes: answer.invoiceTypes,
    createdAt: (args.now?.() ?? new Date()).toISOString(),
  });
  return { egsUnitUid: unit, egsSerialNumber: answer.egsSerialNumber, durability: granted ? "persistent" : "best_effort", chainIcv: answer.chain.icv, replaced: existing !== null };
}

/** What the panel says of this till's custody of a unit's key. */
export function custodyOf(record: { certificate: string | null } | null): "absent" | "key_only" | "device" {
  if (!record) return "absent";
  return record.certificate ? "device" : "key_only";
}
