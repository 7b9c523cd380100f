// Scale labels: EAN-13 codes printed by shop scales with an item code and an embedded price or weight.
import { z } from "zod";
import { roundQuantity } from "../common/quantity";
import { money, scaledRound, type Currency, type Money } from "../common/money";

export const LABEL_LENGTH = 13;

export interface ScaleLayout {
  readonly name: string;
  readonly prefixes: readonly string[];
  readonly itemStart: number;
  readonly itemLength: number;
  readonly valueStart: number;
  readonly valueLength: number;
  readonly value: "price" | "weight";
  readonly decimals: number;
  readonly checkDigit: boolean;
}

const layout = (name: string, prefixes: string[], value: "price" | "weight", wide = false): ScaleLayout => ({
  name,
  prefixes,
  itemStart: 2,
  itemLength: wide ? 6 : 5,
  valueStart: wide ? 8 : 7,
  valueLength: wide ? 4 : 5,
  value,
  decimals: value === "price" ? 2 : 3,
  checkDigit: true,
});

const WEIGHT_28 = layout("weight-28", ["28"], "weight", true);

export const COUNTRY_LAYOUTS: Record<"EG" | "SA", readonly ScaleLayout[]> = {
  EG: [layout("eg-price-21", ["21"], "price"), layout("eg-weight-22", ["22"], "weight"), WEIGHT_28],
  SA: [layout("sa-weight-20", ["20"], "weight"), layout("sa-price-23", ["23", "24"], "price"), WEIGHT_28],
};

export type ScaleLabel =
  | {
      readonly ok: true;
      readonly layout: ScaleLayout;
      readonly itemCode: string;
      readonly value: "weight";
      readonly qty: number;
    }
  | {
      readonly ok: true;
      readonly layout: ScaleLayout;
      readonly itemCode: string;
      readonly value: "price";
      readonly price: Money;
    };

export type ScaleRefusal =
  | { readonly ok: false; readonly reason: "length" }
  | { readonly ok: false; readonly reason: "prefix" }
  | {
      readonly ok: false;
      readonly reason: "check_digit";
      readonly printed: string;
      readonly expected: string;
      readonly corrected: string;
    }
  | { readonly ok: false; readonly reason: "value" };

/** How far a refusal got, so the layout that got furthest explains a failed scan. */
const STAGE: Record<ScaleRefusal["reason"], number> = { length: 0, prefix: 1, check_digit: 2, value: 3 };

/** The EAN check digit of the data digits: weights 3 and 1 from the right. */
export function eanCheckDigit(data: string): string {
  let sum = 0;
  for (let i = 0; i < data.length; i++) {
    const fromRight = data.length - 1 - i;
    sum += Number(data[i]) * (fromRight % 2 === 0 ? 3 : 1);
  }
  return String((10 - (sum % 10)) % 10);
}

function readWith(code: string, layout: ScaleLayout, currency: Currency): ScaleLabel | ScaleRefusal {
  if (code.length !== LABEL_LENGTH || !/^\d+$/.test(code)) return { ok: false, reason: "length" };
  if (!layout.prefixes.some((prefix) => code.startsWith(prefix))) return { ok: false, reason: "prefix" };
  if (layout.checkDigit) {
    const printed = code.slice(-1);
    const expected = eanCheckDigit(code.slice(0, -1));
    if (printed !== expected) {
      return { ok: false, reason: "check_digit", printed, expected, corrected: code.slice(0, -1) + expected };
    }
  }
  const raw = Number(code.slice(layout.valueStart, layout.valueStart + layout.valueLength));
  if (raw === 0) return { ok: false, reason: "value" };
  const itemCode = code.slice(layout.itemStart, layout.itemStart + layout.itemLength);
  if (layout.value === "weight") {
    return { ok: true, layout, itemCode, value: "weight", qty: roundQuantity(raw / 10 ** layout.decimals) };
  }
  return {
    ok: true,
    layout,
    itemCode,
    value: "price",
    price: money(scaledRound(raw, 100, 10 ** layout.decimals), currency),
  };
}

/** Reads a scanned code with the first layout that fits; spaces and dashes are ignored. */
export function readScaleLabel(
  text: string,
  layouts: readonly ScaleLayout[],
  currency: Currency,
): ScaleLabel | ScaleRefusal {
  const code = text.replace(/[\s-]/g, "");
  let furthest: ScaleRefusal = { ok: false, reason: "length" };
  for (const layout of layouts) {
    const read = readWith(code, layout, currency);
    if (read.ok) return read;
    if (STAGE[read.reason] > STAGE[furthest.reason]) furthest = read;
  }
  return furthest;
}

/** Item codes are looked up as PLU with and without their leading zeros. */
export function pluCandidates(itemCode: string): string[] {
  const bare = itemCode.replace(/^0+(?=.)/, "");
  return bare === itemCode ? [itemCode] : [itemCode, bare];
}

const storedLayout = z
  .object({
    name: z.string(),
    prefixes: z
      .array(
        z
          .string()
          .regex(/^\d+$/)
          .max(LABEL_LENGTH - 1),
      )
      .min(1),
    itemStart: z.number().int().min(0),
    itemLength: z.number().int().min(1),
    valueStart: z.number().int().min(0),
    valueLength: z.number().int().min(1),
    value: z.enum(["price", "weight"]),
    decimals: z.number().int().min(0).max(6),
    checkDigit: z.boolean(),
  })
  .refine((l) => l.itemStart + l.itemLength <= LABEL_LENGTH && l.valueStart + l.valueLength <= LABEL_LENGTH)
  .refine((l) => l.itemStart + l.itemLength <= l.valueStart || l.valueStart + l.valueLength <= l.itemStart);

/** The layouts a shop stored in its settings; the invalid ones are dropped. */
export function storedScaleLayouts(value: unknown): ScaleLayout[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((entry) => {
    const parsed = storedLayout.safeParse(entry);
    return parsed.success ? [parsed.data] : [];
  });
}
