// The kitchen tickets of the till's open table order as its restaurant screen sends them, rebuilt from what
// the till's own shop database holds of the order (its lines sent to the kitchen, their stations, this
// device's kitchen printer) with the same ticket layout, so a journey can compare the bytes a print queue
// received with these. A ticket shows the minute it was sent: the minute of the stored send time and the
// one before are both given, for a send that crossed a minute. Usage:
//   tsx kitchen_ticket_bytes.mts <data home> <database file> <shop uid> <out file>
import { writeFileSync } from "node:fs";
import { printKitchenTickets, readKitchenPrinterSettings } from "../../apps/web/src/receipts/kitchen-printing";
import { kitchenOrderLines, kitchenStations } from "../../apps/web/src/restaurant/kitchen-stations";
import { readOrderLines } from "../../apps/web/src/restaurant/order-lines";
import { argumentsOf, arabicWords, withTillDatabase } from "./receipt_tools.mts";

const [dataHome, fileName, tenantId, out] = argumentsOf(4, "kitchen_ticket_bytes.mts <data home> <database file> <shop uid> <out file>") as [string, string, string, string];
const t = await arabicWords();

await withTillDatabase(dataHome, fileName, async (db) => {
  const order = await db.get(
    `SELECT o."uid", o."items", o."waiter", t."name" AS "table_name" FROM "table_orders" AS o ` +
      `JOIN "restaurant_tables" AS t ON t."tenant_id" = o."tenant_id" AND t."uid" = o."table_uid" ` +
      `WHERE o."tenant_id" = ? AND o."status" <> 'closed' AND o."deleted_at" IS NULL`,
    [tenantId],
  );
  if (!order) throw new Error("the till has no open table order");
  const sent = readOrderLines(String(order.items)).filter((line) => line.kitchenSentAt !== undefined);
  if (sent.length === 0) throw new Error("nothing of the order went to the kitchen");
  const stations = await kitchenStations(db, tenantId);
  const lines = await kitchenOrderLines(db, tenantId, sent);
  const sentAt = new Date(sent[0]!.kitchenSentAt!);
  const candidates = [];
  for (const at of [sentAt, new Date(sentAt.getTime() - 60_000)]) {
    const jobs: string[] = [];
    await printKitchenTickets({
      port: { print: async (bytes: Uint8Array) => void jobs.push(Buffer.from(bytes).toString("hex")) },
      rawPrinting: true,
      settings: await readKitchenPrinterSettings(db, stations.map((s) => s.uid)),
      stations,
      lines,
      ticket: {
        locale: "ar",
        tableName: String(order.table_name),
        ticketNumber: String(order.uid).slice(-6),
        sentAt: at,
        waiterName: order.waiter === null ? null : String(order.waiter),
        labels: {
          title: t("restaurant.ticket.title"),
          ticket: t("restaurant.ticket.number"),
          time: t("restaurant.ticket.time"),
          waiter: t("restaurant.ticket.waiter"),
          note: t("restaurant.ticket.note"),
        },
      },
    });
    candidates.push(jobs);
  }
  writeFileSync(out, JSON.stringify({ candidates }));
  console.log(JSON.stringify({ lines: lines.length, stations: stations.map((s) => s.name) }));
});
