// What a scanned or typed text asks for: the next quantity, a scale label, or a product search.
import { parseMultiplier } from "./line-operations";
import type { Currency } from "../common/money";
import { readScaleLabel, type ScaleLabel, type ScaleLayout, type ScaleRefusal } from "./scale-label";

export type ScanIntent =
  | { readonly kind: "multiplier"; readonly value: number }
  | { readonly kind: "scale_label"; readonly label: ScaleLabel }
  | { readonly kind: "scale_label_refused"; readonly refusal: ScaleRefusal }
  | { readonly kind: "search"; readonly text: string };

/**
 * A code with a scale prefix that fails its check digit or carries no value is a damaged label and is
 * reported; codes of another length or prefix are ordinary barcodes and go to the search.
 */
export function interpretScan(text: string, layouts: readonly ScaleLayout[], currency: Currency): ScanIntent {
  const multiplier = parseMultiplier(text);
  if (multiplier !== null) return { kind: "multiplier", value: multiplier };
  const label = readScaleLabel(text, layouts, currency);
  if (label.ok) return { kind: "scale_label", label };
  if (label.reason === "check_digit" || label.reason === "value")
    return { kind: "scale_label_refused", refusal: label };
  return { kind: "search", text };
}
