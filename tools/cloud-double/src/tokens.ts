import { createHmac, timingSafeEqual } from "node:crypto";

// Signed tokens of three base64url parts: header, claims, HMAC-SHA-256 of the first two.
export type Claims = Record<string, unknown> & { exp: number };
export type TokenReading = { claims: Claims } | { problem: "malformed" | "bad_signature" | "expired" };

const HEADER = Buffer.from(JSON.stringify({ alg: "HS256", typ: "JWT" })).toString("base64url");

function signature(secret: Buffer, head: string, body: string): Buffer {
  return createHmac("sha256", secret).update(`${head}.${body}`).digest();
}

export function signToken(secret: Buffer, claims: Claims): string {
  const body = Buffer.from(JSON.stringify(claims)).toString("base64url");
  return `${HEADER}.${body}.${signature(secret, HEADER, body).toString("base64url")}`;
}

export function readToken(secret: Buffer, token: string, nowSeconds = Date.now() / 1000): TokenReading {
  const parts = token.split(".");
  if (parts.length !== 3) return { problem: "malformed" };
  const [head, body, sig] = parts as [string, string, string];
  const expected = signature(secret, head, body);
  const given = Buffer.from(sig, "base64url");
  if (given.length !== expected.length || !timingSafeEqual(given, expected)) return { problem: "bad_signature" };
  let claims: unknown;
  try {
    claims = JSON.parse(Buffer.from(body, "base64url").toString("utf8"));
  } catch {
    return { problem: "malformed" };
  }
  if (typeof claims !== "object" || claims === null || Array.isArray(claims)) return { problem: "malformed" };
  const exp = (claims as Record<string, unknown>).exp;
  if (typeof exp !== "number") return { problem: "malformed" };
  if (exp <= nowSeconds) return { problem: "expired" };
  return { claims: claims as Claims };
}
