// This till's customer-display switch: meta "display.customer" = "1" turns publishing on for this device
// only; turning it off deletes the row. A read that fails counts as off.
import { putMeta, readMeta } from "../local-db/meta";
import type { StatementDriver } from "../local-db/statement-driver";

export const DISPLAY_SWITCH_KEY = "display.customer";

export async function readDisplaySwitch(db: Pick<StatementDriver, "get">): Promise<boolean> {
  try {
    return (await readMeta(db, DISPLAY_SWITCH_KEY)) === "1";
  } catch {
    return false;
  }
}

export function writeDisplaySwitch(db: Pick<StatementDriver, "run">, on: boolean): Promise<void> {
  return putMeta(db, DISPLAY_SWITCH_KEY, on ? "1" : null);
}
