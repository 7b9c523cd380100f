import { describe, expect, it } from "vitest";
import { readDay } from "./day-format";

describe("reading a typed day", () => {
  it.each<[string, string, string | null]>([
    ["16/12/2026", "ar", "2026-12-16"],
    ["12/16/2026", "en", "2026-12-16"],
    ["16-12-2026", "ar", "2026-12-16"],
    [" 2026-12-16 ", "en", "2026-12-16"],
    ["۱۶/۱۲/۲۰۲۶", "ar", "2026-12-16"],
    ["16/12/2026", "en", null],
    ["29/2/2025", "ar", null],
    ["16/12/26", "ar", null],
    ["16/12/2026/1", "ar", null],
  ])("%s on a %s screen", (text, language, day) => {
    expect(readDay(text, language)).toBe(day);
  });
});
