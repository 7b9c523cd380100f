// Lists kept as JSON text in the meta table: a damaged text reads as empty and
// entries of the wrong shape are dropped, so one bad write never stops a job.
import { readMeta, writeMeta } from "../../local-db/meta";
import type { StatementDriver } from "../../local-db/statement-driver";

export async function readMetaList<T>(
  db: Pick<StatementDriver, "get">,
  key: string,
  entry: (value: Record<string, unknown>) => T | null,
): Promise<T[]> {
  const text = await readMeta(db, key);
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

export const writeMetaList = (tx: Pick<StatementDriver, "run">, key: string, list: readonly unknown[], keep: number) =>
  writeMeta(tx, key, JSON.stringify(list.slice(-keep)));
