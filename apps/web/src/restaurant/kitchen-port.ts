// The kitchen's printers for the order screen: an order's lines with their stations (the product's, else
// its category's), printed through the receipts' kitchen tickets on this device's raw printers.
import type { StatementDriver } from "../local-db/statement-driver";
import type { DesktopPrinter } from "../platform/desktop/printer";
import {
  printCancellationTickets,
  readKitchenPrinterSettings,
  sendToKitchen,
  type KitchenOrderLine,
  type KitchenStation,
} from "../receipts/kitchen-printing";
import type { KitchenTicketLabels } from "../receipts/kitchen-ticket";
import { modifierText } from "./line-rules";
import type { OrderLine } from "./order-lines";
import type { KitchenPort } from "./restaurant-controller";
import type { RestaurantRepository } from "./restaurant-repository";
import type { TableOrder } from "./rows";

export interface KitchenPortScope {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly repo: RestaurantRepository;
  readonly port: Pick<DesktopPrinter, "print"> | undefined;
  readonly rawPrinting: boolean;
  readonly locale: string;
  readonly labels: KitchenTicketLabels;
  readonly reprintLabels: KitchenTicketLabels;
  readonly cancelLabels: KitchenTicketLabels;
  readonly tableName: (tableUid: string) => string;
}

async function stations(scope: KitchenPortScope): Promise<KitchenStation[]> {
  const rows = await scope.db.all(
    `SELECT "uid", "name", "sort_order" FROM "kitchen_stations" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "is_active" = 1`,
    [scope.tenantId],
  );
  return rows.flatMap((row) =>
    typeof row.uid === "string" && typeof row.name === "string"
      ? [{ uid: row.uid, name: row.name, sortOrder: typeof row.sort_order === "number" ? row.sort_order : 0 }]
      : [],
  );
}

/** Each product's station, else its category's. */
async function stationsOfProducts(scope: KitchenPortScope, productUids: readonly string[]): Promise<Map<string, string>> {
  if (productUids.length === 0) return new Map();
  const rows = await scope.db.all<{ uid: string; station: unknown }>(
    `SELECT p."uid", COALESCE(p."kitchen_station_uid", c."kitchen_station_uid") AS "station" FROM "products" AS p ` +
      `LEFT JOIN "categories" AS c ON c."tenant_id" = p."tenant_id" AND c."uid" = p."category_uid" ` +
      `WHERE p."tenant_id" = ? AND p."uid" IN (${productUids.map(() => "?").join(", ")})`,
    [scope.tenantId, ...productUids],
  );
  return new Map(rows.flatMap((row) => (typeof row.station === "string" ? [[row.uid, row.station] as const] : [])));
}

async function kitchenLines(scope: KitchenPortScope, lines: readonly OrderLine[]): Promise<(KitchenOrderLine & { sentAt: string | null })[]> {
  const station = await stationsOfProducts(scope, [...new Set(lines.flatMap((l) => (l.productUid ? [l.productUid] : [])))]);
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

export function createKitchenPort(scope: KitchenPortScope): KitchenPort {
  const request = async (order: TableOrder, labels: KitchenTicketLabels) => {
    const known = await stations(scope);
    return {
      port: scope.port,
      rawPrinting: scope.rawPrinting,
      settings: await readKitchenPrinterSettings(scope.db, known.map((s) => s.uid)),
      stations: known,
      ticket: {
        locale: scope.locale,
        tableName: scope.tableName(order.tableUid),
        ticketNumber: order.uid.slice(-6),
        sentAt: new Date(),
        waiterName: order.waiter,
        labels,
      },
    };
  };
  return {
    async send(orderUid, mode) {
      const order = await scope.repo.getOrder(orderUid);
      if (!order) throw new Error(`table order ${orderUid} is not known`);
      const base = await request(order, mode === "reprint" ? scope.reprintLabels : scope.labels);
      return sendToKitchen(
        {
          ...base,
          loadOrder: async () => ({ status: order.status, lines: await kitchenLines(scope, order.lines) }),
          markSent: (uid, lineIds, at) => scope.repo.markKitchenSent(uid, { lines: lineIds.map((lineId) => ({ lineId })), at }),
          now: () => new Date().toISOString(),
        },
        orderUid,
        mode,
      );
    },
    async cancel(order, lines) {
      return printCancellationTickets({ ...(await request(order, scope.cancelLabels)), lines: await kitchenLines(scope, lines) });
    },
  };
}
