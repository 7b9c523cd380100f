// The offline verifier of a staff secret: PBKDF2-SHA-256 of the secret, run through the device pepper,
// so that a stored verifier can only be checked on the device that made it.
import { buffer, utf8 } from "./bytes";

export const OFFLINE_ITERATIONS = 600_000;
const SALT_BYTES = 16;
const VERIFIER_BYTES = 32;

/** The device pepper: a 32-byte digest in, its 32-byte MAC under a key that never leaves the device. */
export type Pepper = (digest: Uint8Array) => Promise<Uint8Array>;

export interface DeriveOptions {
  iterations?: number;
  pepper?: Pepper;
}

function subtle(): SubtleCrypto {
  const found = globalThis.crypto?.subtle;
  if (!found) throw new Error("WebCrypto (crypto.subtle) is unavailable, so an offline staff verifier cannot be derived on this device");
  return found;
}

export function freshSalt(): Uint8Array {
  if (typeof globalThis.crypto?.getRandomValues !== "function") {
    throw new Error("no CSPRNG (crypto.getRandomValues) on this device, so an offline staff verifier cannot be salted");
  }
  return globalThis.crypto.getRandomValues(new Uint8Array(SALT_BYTES));
}

export async function deriveOfflineVerifier(secret: string, salt: Uint8Array, options: DeriveOptions = {}): Promise<Uint8Array> {
  const { iterations = OFFLINE_ITERATIONS, pepper } = options;
  const crypto = subtle();
  if (!Number.isSafeInteger(iterations) || iterations <= 0) {
    throw new Error(`refusing to derive an offline verifier with ${String(iterations)} iterations`);
  }
  const key = await crypto.importKey("raw", buffer(utf8(secret)), "PBKDF2", false, ["deriveBits"]);
  const bits = new Uint8Array(
    await crypto.deriveBits({ name: "PBKDF2", hash: "SHA-256", salt: buffer(salt), iterations }, key, VERIFIER_BYTES * 8),
  );
  return pepper ? pepper(bits) : bits;
}

/** Equal length, and the OR of every byte difference is 0: the time taken does not depend on where they differ. */
export function constantTimeEqual(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  let difference = 0;
  for (let i = 0; i < a.length; i++) difference |= a[i]! ^ b[i]!;
  return difference === 0;
}

export interface VerifyInput {
  secret: string;
  salt: Uint8Array;
  verifier: Uint8Array;
  iterations?: number;
  pepper?: Pepper;
}

export async function verifyOfflineSecret(input: VerifyInput): Promise<boolean> {
  if (input.verifier.length !== VERIFIER_BYTES || input.salt.length === 0) return false;
  const derived = await deriveOfflineVerifier(input.secret, input.salt, { iterations: input.iterations, pepper: input.pepper });
  return constantTimeEqual(derived, input.verifier);
}
