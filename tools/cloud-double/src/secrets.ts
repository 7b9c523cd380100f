import { createHash, randomBytes, scryptSync, timingSafeEqual } from "node:crypto";

// Passwords and PINs are kept as salted scrypt hashes, refresh tokens as SHA-256
// digests, so a saved demo state file holds no usable secret.
export function hashSecret(secret: string): string {
  const salt = randomBytes(16);
  return `${salt.toString("hex")}:${scryptSync(secret, salt, 32).toString("hex")}`;
}

export function secretMatches(secret: string, stored: string): boolean {
  const [salt, hash] = stored.split(":");
  if (!salt || !hash) return false;
  const expected = Buffer.from(hash, "hex");
  const actual = scryptSync(secret, Buffer.from(salt, "hex"), expected.length);
  return timingSafeEqual(actual, expected);
}

export function digest(text: string): string {
  return createHash("sha256").update(text).digest("hex");
}

export function randomToken(): string {
  return randomBytes(32).toString("base64url");
}
