// The code of a gift card as the shop database knows it: never the code itself, only its hash, so that a
// copied database (or a synced row read over a shoulder) does not hand out spendable codes. The code is
// normalised before hashing because the same card reaches the till written many ways: typed with the
// printed grouping ("ABCD-EFGH"), with spaces, in lower case, or scanned with a trailing space. Every
// writing of one code must give one hash, and so one card:
//   trim; remove spaces and hyphens; upper-case; then the lower-case hex SHA-256 of its UTF-8 bytes.

/** Longer than this after normalising is no card's code. */
export const MAX_CODE_LENGTH = 64;

export type CodeRefusal = "empty" | "tooLong";

export type NormalisedCode = { readonly ok: true; readonly code: string } | { readonly ok: false; readonly refusal: CodeRefusal };

export function normaliseGiftCardCode(text: string): NormalisedCode {
  const code = text.trim().replace(/[ -]/g, "").toUpperCase();
  if (code === "") return { ok: false, refusal: "empty" };
  // Counted in characters, not UTF-16 units.
  if ([...code].length > MAX_CODE_LENGTH) return { ok: false, refusal: "tooLong" };
  return { ok: true, code };
}

/** The `code_hash` of a normalised code. */
export async function giftCardCodeHash(code: string): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", new TextEncoder().encode(code)));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

/** The hash of a code as typed or scanned, or why it is no code at all. */
export async function hashOfTypedCode(text: string): Promise<{ readonly ok: true; readonly hash: string } | { readonly ok: false; readonly refusal: CodeRefusal }> {
  const normalised = normaliseGiftCardCode(text);
  return normalised.ok ? { ok: true, hash: await giftCardCodeHash(normalised.code) } : normalised;
}
