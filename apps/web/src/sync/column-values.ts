// Payload values as SQLite stores them.
import type { SqlValue } from "../local-db/statement-driver";

export function columnValue(value: unknown): SqlValue {
  if (value === undefined || value === null) return null;
  if (typeof value === "boolean") return value ? 1 : 0;
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value === "string" || value instanceof Uint8Array) return value;
  return JSON.stringify(value) ?? null;
}
