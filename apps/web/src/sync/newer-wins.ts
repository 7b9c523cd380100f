// Which of two copies of a row is the newer one, the same answer on every device.
type Row = Readonly<Record<string, unknown>>;

const asText = (value: unknown): string => (typeof value === "string" ? value : (JSON.stringify(value) ?? "null"));

/**
 * Whether the incoming copy b is newer than the held copy a: the later `updated_at`
 * text wins; on a tie, the joined values in key order decide, b winning an exact tie.
 */
export function isIncomingNewer(a: Row, b: Row): boolean {
  const aUpdated = asText(a.updated_at);
  const bUpdated = asText(b.updated_at);
  if (aUpdated !== bUpdated) return bUpdated > aUpdated;
  const keys = [...new Set([...Object.keys(a), ...Object.keys(b)])].sort();
  const joined = (row: Row) => keys.map((key) => (key in row ? asText(row[key]) : "null")).join("\u0000");
  return joined(b) >= joined(a);
}

/** A held copy keeps its place against an older incoming one only when both carry their time as text. */
export const isStaleCopy = (held: Row, incoming: Row): boolean =>
  typeof held.updated_at === "string" && typeof incoming.updated_at === "string" && !isIncomingNewer(held, incoming);
