// Writes a guard moment: its till_events row and the outbox event that carries it to the cloud commit
// together, so the owner's report never misses a moment the outbox forgot, nor the reverse.
import { OUTBOX_INSERT_SQL } from "../local-db/replica-ddl.generated";
import type { StatementDriver } from "../local-db/statement-driver";
import type { GuardMoment } from "./guard-moments";
import { tillEventOutbox, tillEventRow, type TillEventContext, type TillEventRow } from "./till-event-row";

function insertStatement(row: TillEventRow): string {
  const columns = Object.keys(row).map((column) => `"${column}"`);
  return `INSERT INTO "till_events" (${columns.join(", ")}) VALUES (${columns.map(() => "?").join(", ")})`;
}

/**
 * @param eventUid the outbox event's own uid
 * @returns the row written
 */
export async function recordGuardMoment(
  db: StatementDriver,
  moment: GuardMoment,
  context: TillEventContext,
  eventUid: string,
): Promise<TillEventRow> {
  const row = tillEventRow(moment, context);
  const event = tillEventOutbox(row, eventUid);
  await db.transaction(async (tx) => {
    await tx.run(insertStatement(row), Object.values(row));
    await tx.run(OUTBOX_INSERT_SQL, [
      event.uid,
      event.table_name,
      event.action,
      event.row_uid,
      event.payload,
      event.created_at,
    ]);
  });
  return row;
}
