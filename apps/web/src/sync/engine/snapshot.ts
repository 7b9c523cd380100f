// Fills a database that has no cursor from the cloud's snapshot, page by page,
// storing its place after each page so an interrupted load resumes there.
import type { ApplyEvent } from "../applier";
import { SyncRejectedError } from "../errors";
import type { CycleContext } from "./cycle-context";

export const SNAPSHOT_PAGE = 500;

const insertEvents = (tableName: string, rows: readonly Record<string, unknown>[]): ApplyEvent[] =>
  rows.flatMap((row) =>
    typeof row.uid === "string" && row.uid !== "" ? [{ tableName, action: "insert" as const, rowUid: row.uid, payload: row }] : [],
  );

export async function loadSnapshot(ctx: CycleContext): Promise<void> {
  const { store, transport } = ctx;
  ctx.noteSnapshot({ done: 0, total: 0 });
  try {
    let place = await store.readSnapshotProgress();
    if (!place) {
      const manifest = await transport.manifest();
      place = { version: manifest.version, tables: manifest.tables.map((t) => t.table), tableIndex: 0, after: null };
      if (place.tables.length > 0) await store.writeSnapshotProgress(place);
    }
    const total = place.tables.length;
    ctx.noteSnapshot({ done: place.tableIndex, total });
    while (place.tableIndex < total) {
      const table = place.tables[place.tableIndex]!;
      const page = await transport.snapshotPage({ table, limit: ctx.snapshotPageSize, asOf: place.version, after: place.after });
      await store.applyBatch(insertEvents(table, page.rows), null);
      const tableDone = !page.hasMore || page.nextAfter === null;
      place = tableDone ? { ...place, tableIndex: place.tableIndex + 1, after: null } : { ...place, after: page.nextAfter };
      if (place.tableIndex < total) await store.writeSnapshotProgress(place);
      if (tableDone) ctx.noteSnapshot({ done: place.tableIndex, total });
    }
    await store.applyBatch([], place.version);
    await store.writeSnapshotProgress(null);
    ctx.noteBootstrapped();
  } catch (error) {
    // A refused page means this snapshot is gone (expired, say): the next cycle asks for a new manifest.
    // Rate limits, outages and a lost network keep the place, so a long load is never restarted by them.
    if (error instanceof SyncRejectedError) await store.writeSnapshotProgress(null);
    throw error;
  } finally {
    ctx.noteSnapshot(null);
  }
}
