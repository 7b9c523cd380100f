// This device's receipt printer, kept in the shop database's device-local meta table, never synced.
import { deleteMeta, readMeta, writeMeta } from "../local-db/meta";
import type { StatementDriver } from "../local-db/statement-driver";

export const RECEIPT_PRINTER_KEY = "receipt.printer";

/** A stored name that is not blank; anything else, a failed read included, means none is chosen. */
export async function readPrinterChoice(db: Pick<StatementDriver, "get">, key = RECEIPT_PRINTER_KEY): Promise<string | null> {
  try {
    const value = await readMeta(db, key);
    return typeof value === "string" && value.trim() !== "" ? value : null;
  } catch {
    return null;
  }
}

/** Trimmed; an empty name removes the choice. */
export async function writePrinterChoice(db: Pick<StatementDriver, "run">, name: string, key = RECEIPT_PRINTER_KEY): Promise<void> {
  const trimmed = name.trim();
  if (trimmed === "") await deleteMeta(db, key);
  else await writeMeta(db, key, trimmed);
}
