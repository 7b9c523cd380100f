// The kitchen's printers for the order screen: an order's lines with their stations (the product's, else
// its category's), printed through the receipts' kitchen tickets on this device's raw printers.
import type { StatementDriver } from "../local-db/statement-driver";
import type { DesktopPrinter } from "../platform/desktop/printer";
import {
  printCancellationTickets,
  readKitchenPrinterSettings,
  sendToKitchen,
  type KitchenStation,
} from "../receipts/kitchen-printing";
import type { KitchenTicketLabels } from "../receipts/kitchen-ticket";
import { kitchenOrderLines, kitchenStations } from "./kitchen-stations";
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

export function createKitchenPort(scope: KitchenPortScope): KitchenPort {
  const request = async (order: TableOrder, labels: KitchenTicketLabels) => {
    const known = await kitchenStations(scope.db, scope.tenantId);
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
          loadOrder: async () => ({ status: order.status, lines: await kitchenOrderLines(scope.db, scope.tenantId, order.lines) }),
          markSent: (uid, lineIds, at) => scope.repo.markKitchenSent(uid, { lines: lineIds.map((lineId) => ({ lineId })), at }),
          now: () => new Date().toISOString(),
        },
        orderUid,
        mode,
      );
    },
    async cancel(order, lines) {
      return printCancellationTickets({ ...(await request(order, scope.cancelLabels)), lines: await kitchenOrderLines(scope.db, scope.tenantId, lines) });
    },
  };
}
