import { createInstance } from "i18next";
import { describe, expect, it } from "vitest";
import { mergeFiles, type Bundle } from "./bundles";
import { ENUMERATIONS, EXPENSE_CATEGORIES, INVOICE_STATUSES, STOCK_REASONS, enumText } from "./enumerations";
import type { ProductLanguage } from "./languages";

const PRODUCT_LANGUAGES: readonly ProductLanguage[] = ["ar", "en"];

const files = import.meta.glob<Bundle>("./bundles/*/*.json", { eager: true, import: "default" });
const bundleOf = (code: string): Bundle =>
  mergeFiles(Object.fromEntries(Object.entries(files).filter(([path]) => path.startsWith(`./bundles/${code}/`))));

const textAt = (bundle: Bundle, key: string): unknown =>
  key.split(".").reduce<unknown>((node, part) => (typeof node === "object" && node !== null ? (node as Bundle)[part] : undefined), bundle);

describe("every enumerated value a screen shows has a text in each product language", () => {
  it.each(PRODUCT_LANGUAGES)("%s", (code) => {
    const bundle = bundleOf(code);
    const missing = ENUMERATIONS.flatMap(({ column, key, values }) =>
      values.filter((value) => typeof textAt(bundle, `${key}.${value}`) !== "string").map((value) => `${column} = ${value}`),
    );
    expect(typeof textAt(bundle, "app.unknownValue")).toBe("string");
    expect(missing).toEqual([]);
  });
});

describe("a stored value as a person reads it", async () => {
  const t = createInstance();
  await t.init({ lng: "en", resources: { en: { translation: bundleOf("en") } } });

  it.each([
    ["a known value", STOCK_REASONS, "transfer_out", "Sent to another branch"],
    ["a status the till writes", INVOICE_STATUSES, "fully_returned", "Returned"],
    ["a value from a newer cloud", STOCK_REASONS, "quantum_leak", "Unknown"],
    ["a damaged row", INVOICE_STATUSES, 42, "Unknown"],
    ["a category the till writes", EXPENSE_CATEGORIES, "payroll", "Salaries and advances"],
    ["a category a person typed", EXPENSE_CATEGORIES, "Rent", "Rent"],
    ["an empty category", EXPENSE_CATEGORIES, "  ", "Unknown"],
  ] as const)("%s", (_, enumeration, value, expected) => expect(enumText(t.t, enumeration, value)).toBe(expected));
});
