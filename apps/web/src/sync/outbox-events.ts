// The push events made from outbox rows.
import { isPlainObject, isSyncAction, type PushEvent } from "./events";

export type OutboxRow = {
  uid: string;
  table_name: string;
  action: string;
  row_uid: string;
  /** JSON text of an object. */
  payload: string;
};

/** The event of one outbox row, or null when the row cannot be sent and must stay in the outbox. */
export function pushEventFromOutboxRow(row: OutboxRow): PushEvent | null {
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
