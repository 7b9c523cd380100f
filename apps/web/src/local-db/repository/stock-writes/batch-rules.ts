// What makes a batch number and an expiry date acceptable, and the number a dated batch gets without one.

/** A trimmed batch number of 1 to 64 characters, or null when it is not one. */
export function batchNumberOf(text: unknown): string | null {
  if (typeof text !== "string") return null;
  const trimmed = text.trim();
  return trimmed.length >= 1 && trimmed.length <= 64 ? trimmed : null;
}

/** Whether the text is a real calendar date written YYYY-MM-DD. */
export function isCalendarDate(text: unknown): text is string {
  if (typeof text !== "string") return false;
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return false;
  const day = new Date(Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3])));
  return day.toISOString().slice(0, 10) === text;
}

/** "B" and the local day as eight digits: the number of a batch given only an expiry. */
export const datedBatchNumber = (localDay: string): string => `B${localDay.replaceAll("-", "")}`;
