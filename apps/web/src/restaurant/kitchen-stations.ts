// The kitchen's stations and where each dish is prepared: the product's station, else its category's.
// A kitchen screen may show one station only, chosen per device in meta "kitchen.screen.station".
import { putMeta, readMeta } from "../local-db/meta";
import type { StatementDriver } from "../local-db/statement-driver";
import type { KitchenOrderLine, KitchenStation } from "../receipts/kitchen-printing";
import { modifierText } from "./line-rules";
import type { OrderLine } from "./order-lines";

export const SCREEN_STATION_KEY = "kitchen.screen.station";

/** The active stations; a row that cannot be read is left out. */
export async function kitchenStations(db: StatementDriver, tenantId: string): Promise<KitchenStation[]> {
  const rows = await db.all(
    `SELECT "uid", "name", "sort_order" FROM "kitchen_stations" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "is_active" = 1 ` +
      `ORDER BY "sort_order", "name", "uid"`,
    [tenantId],
  );
  return rows.flatMap((row) =>
    typeof row.uid === "string" && typeof row.name === "string"
      ? [{ uid: row.uid, name: row.name, sortOrder: typeof row.sort_order === "number" ? row.sort_order : 0 }]
      : [],
  );
}

/** Each product's station, else its category's, for the products of the lines. */
export async function stationsOfProducts(db: StatementDriver, tenantId: string, lines: readonly OrderLine[]): Promise<Map<string, string>> {
  const productUids = [...new Set(lines.flatMap((line) => (line.productUid ? [line.productUid] : [])))];
  if (productUids.length === 0) return new Map();
  const rows = await db.all<{ uid: string; station: unknown }>(
    `SELECT p."uid", COALESCE(p."kitchen_station_uid", c."kitchen_station_uid") AS "station" FROM "products" AS p ` +
      `LEFT JOIN "categories" AS c ON c."tenant_id" = p."tenant_id" AND c."uid" = p."category_uid" ` +
      `WHERE p."tenant_id" = ? AND p."uid" IN (${productUids.map(() => "?").join(", ")})`,
    [tenantId, ...productUids],
  );
  return new Map(rows.flatMap((row) => (typeof row.station === "string" ? [[row.uid, row.station] as const] : [])));
}

/** The lines as the kitchen's tickets print them, each with its station and when it was sent. */
export async function kitchenOrderLines(
  db: StatementDriver,
  tenantId: string,
  lines: readonly OrderLine[],
): Promise<(KitchenOrderLine & { sentAt: string | null })[]> {
  const station = await stationsOfProducts(db, tenantId, lines);
  return lines.map((line) => {
    const modifiers = modifierText(line.productName, line.modifiers);
    return {
      id: line.id,
      name: line.productName,
      qty: line.qty,
      unitName: line.unitName,
      modifiers: modifiers === "" ? null : modifiers.split(" + "),
      note: line.notes,
      stationUid: line.productUid ? (station.get(line.productUid) ?? null) : null,
      sentAt: line.kitchenSentAt ?? null,
    };
  });
}

/** The station this device's kitchen screen shows, or null for all. */
export async function readScreenStation(db: StatementDriver): Promise<string | null> {
  const stored = (await readMeta(db, SCREEN_STATION_KEY))?.trim() ?? "";
  return stored === "" ? null : stored;
}

/** An empty choice deletes the row: the screen shows every station again. */
export function writeScreenStation(db: StatementDriver, stationUid: string | null): Promise<void> {
  const value = stationUid?.trim() ?? "";
  return putMeta(db, SCREEN_STATION_KEY, value === "" ? null : value);
}

/** The station the screen narrows to: the stored one while it still exists, else none (every station). */
export const chosenStation = (stored: string | null, stations: readonly KitchenStation[]): string | null =>
  stations.some((station) => station.uid === stored) ? stored : null;

/** Whether the screen shows the line: every line without a chosen station, else the dishes of that station. */
export const showsLine = (line: OrderLine, chosen: string | null, productStation: ReadonlyMap<string, string>): boolean =>
  chosen === null || (line.productUid !== null && productStation.get(line.productUid) === chosen);
