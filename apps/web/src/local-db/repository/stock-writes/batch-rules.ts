// What makes a batch number acceptable, and the number a dated batch gets without one.

/** A trimmed batch number of 1 to 64 characters, or null when it is not one. */
export function batchNumberOf(text: unknown): string | null {
  if (typeof text !== "string") return null;
  const trimmed = text.trim();
  return trimmed.length >= 1 && trimmed.length <= 64 ? trimmed : null;
}

/** "B" and the local day as eight digits: the number of a batch given only an expiry. */
export const datedBatchNumber = (localDay: string): string => `B${localDay.replaceAll("-", "")}`;
