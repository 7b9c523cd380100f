// @vitest-environment happy-dom
import { cleanup, render } from "@testing-library/react";
import type { ReactElement } from "react";
import i18next from "i18next";
import { I18nextProvider, initReactI18next } from "react-i18next";
import { afterEach, describe, expect, it } from "vitest";
import { formatDate, formatDateTime, formatTime } from "./moment-format";
import { formatMinor, formatNumber, formatPercent, formatQuantity } from "./number-format";
import { DateTimeText, MoneyText, QuantityText } from "./shown-text";

afterEach(cleanup);

const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;

describe("figures in each language", () => {
  it.each<[string, () => string, string]>([
    ["negative stock, Arabic", () => formatQuantity(-1, "ar"), "-1"],
    ["negative stock, English", () => formatQuantity(-1, "en"), "-1"],
    ["a weight to the gram", () => formatQuantity(1.23456, "en"), "1.235"],
    ["money with grouping, Arabic", () => formatMinor(123456789, "ar"), "1,234,567.89"],
    ["a refund, English", () => formatMinor(-550, "en"), "-5.50"],
    ["a percentage", () => formatPercent(12.5, "en"), "12.5%"],
    ["a negative percentage, Arabic", () => formatPercent(-15, "ar"), "-15%"],
    ["a huge number", () => formatNumber(1e21, "en"), "1,000,000,000,000,000,000,000"],
    ["not a number", () => formatNumber(Number.NaN, "ar"), "—"],
    ["infinity", () => formatMinor(Number.POSITIVE_INFINITY, "en"), "—"],
    ["minus infinity as a percentage", () => formatPercent(Number.NEGATIVE_INFINITY, "ar"), "—"],
  ])("%s", (_, format, shown) => {
    // Locales add their own direction marks; the isolated run on screen carries the direction instead.
    expect(format().replace(/[\u061c\u200e\u200f]/g, "")).toBe(shown);
  });
});

describe("moments on this till", () => {
  // A row runs only in the time zone it names: the suites run in both.
  it.each<[string, string, string, string, string]>([
    ["UTC", "2026-12-15T22:55:18Z", "ar", "15/12/2026", "10:55"],
    ["Asia/Riyadh", "2026-12-15T22:55:18Z", "ar", "16/12/2026", "1:55"],
    ["Asia/Riyadh", "2026-12-15T22:55:18Z", "en", "12/16/2026", "1:55 AM"],
    ["UTC", "2026-12-15T22:55:18Z", "en", "12/15/2026", "10:55 PM"],
    ["Asia/Riyadh", "2026-12-15T20:59:59.999Z", "en", "12/15/2026", "11:59 PM"],
    ["Asia/Riyadh", "2026-12-15T21:00:00Z", "en", "12/16/2026", "12:00 AM"],
  ])("in %s, %s on a %s screen is the day %s", (inZone, stamp, language, day, time) => {
    if (zone !== inZone) return;
    expect(formatDate(stamp, language)).toBe(day);
    expect(formatTime(stamp, language)).toContain(time);
    expect(formatDateTime(stamp, language)).toMatch(new RegExp(`^${day} ${time}`));
  });

  it.each<[string, unknown]>([
    ["a broken stamp", "16/12/2026 yesterday"],
    ["an empty text", ""],
    ["nothing", null],
    ["a number too large to be a moment", 1e20],
    ["not a number", Number.NaN],
  ])("%s shows as nothing", (_, at) => {
    const value = at as string | number | null;
    expect([formatDate(value, "ar"), formatTime(value, "en"), formatDateTime(value, "ar")]).toEqual(["", "", ""]);
  });

  it("a stamp is the till's own calendar day at either end of it, not the UTC one", () => {
    expect(formatDate(new Date(2026, 4, 1, 0, 30).toISOString(), "ar")).toBe("01/05/2026");
    expect(formatDate(new Date(2026, 4, 31, 23, 30).toISOString(), "en")).toBe("05/31/2026");
  });

  it("a calendar day stays that day in every time zone", () => {
    expect(formatDate("2026-12-16", "ar")).toBe("16/12/2026");
    expect(formatDate("2026-12-16", "en")).toBe("12/16/2026");
    expect(formatDateTime("2026-12-16", "ar")).toBe("16/12/2026");
    expect(formatTime("2026-12-16", "en")).toBe("");
  });

  it("writes the time with no direction marks of its own", () => {
    expect(formatDateTime(Date.UTC(2026, 11, 15, 12, 0), "ar")).not.toMatch(/[\u061c\u200e\u200f]/);
  });
});

describe("a figure inside text of the other direction", () => {
  async function shown(language: string, element: ReactElement): Promise<HTMLElement> {
    const i18n = i18next.createInstance();
    await i18n.use(initReactI18next).init({ lng: language, resources: {} });
    const dir = language === "ar" ? "rtl" : "ltr";
    return render(<I18nextProvider i18n={i18n}><p dir={dir}>{element}</p></I18nextProvider>).container;
  }

  it.each<[string, ReactElement, RegExp]>([
    ["ar", <QuantityText value={-1} />, /^\u200e?-1$/],
    ["en", <QuantityText value={-1} />, /^-1$/],
    ["ar", <MoneyText minor={-550} />, /^\u200e?-5\.50$/],
    ["ar", <DateTimeText at={Date.UTC(2026, 11, 15, 12, 0)} />, /^15\/12\/2026 \d{1,2}:00 [صم]$/],
  ])("on a %s screen is one left-to-right run", async (language, element, text) => {
    const container = await shown(language, element);
    const run = container.querySelector("bdi");
    expect(run?.getAttribute("dir")).toBe("ltr");
    expect(run?.textContent).toMatch(text);
  });

  it("shows nothing for a moment it cannot read", async () => {
    expect((await shown("ar", <DateTimeText at="not a moment" />)).querySelector("p")?.textContent).toBe("");
  });
});
