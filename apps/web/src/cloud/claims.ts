// Claims read from the middle part of a signed token. Nothing here checks the
// signature or the expiry: the cloud answers 401 when a token is stale.
export function readTokenClaims(token: string): Record<string, unknown> | null {
  const middle = token.split(".")[1];
  if (middle === undefined) return null;
  try {
    const base64 = middle.replace(/-/g, "+").replace(/_/g, "/");
    const padded = base64 + "=".repeat((4 - (base64.length % 4)) % 4);
    const bytes = Uint8Array.from(atob(padded), (c) => c.charCodeAt(0));
    const value: unknown = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
    return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

export interface AccessClaims {
  sub: string;
  ten: string | null;
  dev: string | null;
  rol: string | null;
  exp: number | null;
}

const textOrNull = (value: unknown) => (typeof value === "string" && value !== "" ? value : null);

export function readAccessClaims(accessToken: string): AccessClaims | null {
  const claims = readTokenClaims(accessToken);
  if (!claims || typeof claims.sub !== "string" || claims.sub === "") return null;
  return {
    sub: claims.sub,
    ten: textOrNull(claims.ten),
    dev: textOrNull(claims.dev),
    rol: textOrNull(claims.rol),
    exp: typeof claims.exp === "number" ? claims.exp : null,
  };
}

export interface Attestation {
  token: string;
  ten: string;
  dev: string;
  stf: string;
  ses: string;
  issuedAt: number;
  expiresAt: number;
}

// A staff attestation that lacks any of its claims is ignored everywhere.
export function readAttestation(token: string): Attestation | null {
  const c = readTokenClaims(token);
  if (!c || c.typ !== "staff_attestation") return null;
  const { ten, dev, stf, ses, iat, exp } = c;
  if (typeof ten !== "string" || typeof dev !== "string" || typeof stf !== "string" || typeof ses !== "string") return null;
  if (typeof iat !== "number" || typeof exp !== "number") return null;
  return { token, ten, dev, stf, ses, issuedAt: iat * 1000, expiresAt: exp * 1000 };
}
