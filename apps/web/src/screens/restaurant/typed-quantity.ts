// A quantity as typed on any keyboard of the till's languages; what is no quantity reads as none, which the
// order's rules refuse with their own words.
import { latinDigits } from "@wendrilo/ui";
import { typedQty } from "../purchases/typed-number";

export const typedQuantity = (text: string): number => typedQty(latinDigits(text)) ?? Number.NaN;
