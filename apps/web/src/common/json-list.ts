/**
 * A stored text read as a JSON list of objects, each read by `entry`: a damaged text reads as empty and
 * entries of the wrong shape are dropped, so one bad write never stops what reads it.
 */
export function parseJsonList<T>(text: string | null | undefined, entry: (value: Record<string, unknown>) => T | null): T[] {
  if (!text) return [];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value.flatMap((item) => {
    if (typeof item !== "object" || item === null || Array.isArray(item)) return [];
    const read = entry(item as Record<string, unknown>);
    return read === null ? [] : [read];
  });
}
