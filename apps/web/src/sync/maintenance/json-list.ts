// Lists kept as JSON text in the meta table: a damaged text reads as empty and
// entries of the wrong shape are dropped, so one bad write never stops a job.
import { parseJsonList } from "../../common/json-list";
import { readMeta, writeMeta } from "../../local-db/meta";
import type { StatementDriver } from "../../local-db/statement-driver";

export async function readMetaList<T>(
  db: Pick<StatementDriver, "get">,
  key: string,
  entry: (value: Record<string, unknown>) => T | null,
): Promise<T[]> {
  return parseJsonList(await readMeta(db, key), entry);
}

export const writeMetaList = (tx: Pick<StatementDriver, "run">, key: string, list: readonly unknown[], keep: number) =>
  writeMeta(tx, key, JSON.stringify(list.slice(-keep)));
