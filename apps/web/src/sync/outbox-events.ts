// The push events made from outbox rows.
import type { OutboxRow } from "../local-db/repository/rows";
import { isPlainObject, isSyncAction, type PushEvent } from "./events";

/** The columns of an outbox row that its event is made of. */
export type OutboxEventSource = Pick<OutboxRow, "uid" | "table_name" | "action" | "row_uid" | "payload">;

/** The event of one outbox row, or null when the row cannot be sent and must stay in the outbox. */
export function pushEventFromOutboxRow(row: OutboxEventSource): PushEvent | null {
  if (!isSyncAction(row.action)) return null;
  let payload: unknown;
  try {
    payload = JSON.parse(row.payload);
  } catch {
    return null;
  }
  if (!isPlainObject(payload)) return null;
  return { eventId: row.uid, tableName: row.table_name, action: row.action, rowUid: row.row_uid, payload };
}
