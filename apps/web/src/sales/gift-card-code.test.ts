// The hash a gift card's code is found by: every writing of one code gives one hash, and nothing typed
// reaches the database but lower-case hex.
import { describe, expect, it } from "vitest";
import { hashOfTypedCode, normaliseGiftCardCode } from "./gift-card-code";

// SHA-256 of the UTF-8 bytes of "ABCD1234EFGH5678", "ABC", "ABC\0" and "ÉTÉ", as Python's hashlib gives them.
const CARD = "be105af532593b07b857dbbb0012fc12a939efb515656aa111fc0120993c0609";
const ABC = "b5d4045c3f466fa91fe2cc6abe79232a1a57cdf104f7a26e716e0a1e2789df78";
const ABC_NUL = "7423bb0bd0194b36760b104874e0c34cd4da16f358d2548177f1d579bcbbb9b1";
const ETE = "bb4a919ac4a04366f6e27ecfb9f0c3facaee437416f1c2403ad20f0efda2d2e0";

describe("the hash of a gift card's code", () => {
  it.each([
    ["as printed", "ABCD-1234-EFGH-5678", CARD],
    ["in lower case with spaces", "abcd 1234 efgh 5678", CARD],
    ["mixed, with a scanner's line end", "  AbCd-1234 EFgh-5678\r\n", CARD],
    ["with doubled hyphens and a tab after", "abcd--1234--efgh--5678\t", CARD],
    ["already bare", "ABCD1234EFGH5678", CARD],
    ["short", "a-b c", ABC],
    // Upper-cased by Unicode and hashed as UTF-8, not as Latin-1 or UTF-16.
    ["with accents", "été", ETE],
    // A NUL is part of the code: it must not cut the code short on its way to the hash.
    ["with a NUL inside", "abc\u0000", ABC_NUL],
  ])("%s: %j", async (_, typed, hash) => {
    expect(await hashOfTypedCode(typed)).toEqual({ ok: true, hash });
  });

  it.each([
    ["nothing", "", "empty"],
    ["only spaces, hyphens and line ends", " - -- \t\r\n", "empty"],
    ["65 characters", "A".repeat(65), "tooLong"],
    ["a megabyte pasted", "x".repeat(1 << 20), "tooLong"],
  ])("refuses %s", async (_, typed, refusal) => {
    expect(await hashOfTypedCode(typed)).toEqual({ ok: false, refusal });
  });

  it.each([
    ["64 characters once the grouping is gone", `${"AB-".repeat(32)}`, 64],
    ["64 characters outside the basic plane (128 UTF-16 units)", "\u{1F381}".repeat(64), 128],
  ])("takes %s", (_, typed, units) => {
    const normalised = normaliseGiftCardCode(typed);
    expect(normalised.ok && normalised.code.length).toBe(units);
  });

  it.each([
    ["SQL quotes", "' OR '1'='1' --"],
    ["a statement", 'x"); DROP TABLE "gift_cards"; --'],
    ["control characters", "\u0007\u001b[2J\u0008GIFT"],
    ["a lone surrogate", "AB\uD800CD"],
  ])("reduces %s to lower-case hex", async (_, typed) => {
    const hashed = await hashOfTypedCode(typed);
    expect(hashed.ok && hashed.hash).toMatch(/^[0-9a-f]{64}$/);
  });
});
