import { describe, expect, it } from "vitest";
import { parseCardReference } from "./card-reference";
import { formatCount, formatDate, formatHijriDate, formatMoney, formatPoints, formatQuantity, timeZoneFor } from "./format";

describe("value formatting", () => {
  it.each([
    [0, "0.00"],
    [5, "0.05"],
    [-1250, "-12.50"],
    [123456789, "1234567.89"],
  ])("writes %i minor units as %s", (amount, expected) => {
    expect(formatMoney({ amount, currency: "EGP" })).toBe(expected);
  });

  it("refuses a fractional amount rather than print a wrong one", () => {
    expect(() => formatMoney({ amount: 1.5, currency: "EGP" })).toThrow(RangeError);
  });

  it.each([
    [2, null, "2"],
    [1.5, "kg", "1.500 kg"],
    [0.3333333, "", "0.333"],
  ])("writes quantity %d %s as %j", (qty, unit, expected) => {
    expect(formatQuantity(qty, unit)).toBe(expected);
  });

  it("refuses fractional points and counts with their own messages", () => {
    expect(() => formatPoints(1.5)).toThrow("loyalty points must be a whole number, got 1.5");
    expect(() => formatCount(2.5)).toThrow("a count must be a whole number, got 2.5");
  });

  it.each([
    [null, "EG", "Africa/Cairo"],
    [null, "SA", "Asia/Riyadh"],
    [null, "AE", "Asia/Riyadh"],
    [null, null, "Africa/Cairo"],
    ["Europe/London", "AE", "Europe/London"],
  ])("zone %s with country %s is %s", (zone, country, expected) => {
    expect(timeZoneFor(zone, country)).toBe(expected);
  });

  it.each([
    ["2026-03-01T21:30:00Z", "Asia/Riyadh", "2026-03-02 00:30"],
    ["2026-03-01T22:00:00Z", "Africa/Cairo", "2026-03-02 00:00"],
    ["2026-03-01T10:05:00Z", "Not/AZone", "2026-03-01 10:05"],
  ])("dates %s in %s as %s", (at, zone, expected) => {
    expect(formatDate(at, zone)).toBe(expected);
  });

  it("writes the Umm al-Qura date with Latin digits when the platform knows the calendar", () => {
    const hijri = formatHijriDate("2026-03-01T10:00:00Z", "Asia/Riyadh");
    if (hijri === null) return;
    expect(hijri).toBe("12/09/1447 هـ");
  });
});

describe("card-terminal reference", () => {
  it.each([
    ["T1;auth=A1B2;rrn=998877;tid=TERM-01;card=4111********1234", { auth: "A1B2", terminalId: "TERM-01", last4: "1234" }],
    ["T1;auth=A1;rrn=1;tid=T;card=****12x4", { auth: "A1", terminalId: "T", last4: null }],
  ])("reads %s", (text, expected) => {
    expect(parseCardReference(text)).toMatchObject(expected);
  });

  it.each([
    "T1;rrn=1;auth=A1;tid=T;card=1234",
    "T1;auth=A1;rrn=1;tid=T;card=1234;extra=1",
    "T1;auth=;rrn=1;tid=T;card=1234",
    "T1;auth=A 1;rrn=1;tid=T;card=1234",
    "T2;auth=A1;rrn=1;tid=T;card=1234",
    "cash",
    "",
  ])("takes %j as no terminal reference", (text) => {
    expect(parseCardReference(text)).toBeNull();
  });
});
