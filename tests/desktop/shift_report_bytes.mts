// The shift report's print job as the till builds it for a shift, run on the till's own shop database:
// the same reads, words and builder the shifts screen prints with, so a journey can compare the bytes a
// print queue received with these. The shift is the one closed last. Usage:
//   tsx shift_report_bytes.mts <data home> <database file> <shop uid> <store name> <out file>
import { writeFileSync } from "node:fs";
import { createDesktopReceiptPrinter } from "../../apps/web/src/receipts/receipt-printer";
import { paperWidthMm, readReceiptSettings } from "../../apps/web/src/receipts/receipt-settings";
import { readStoreSettings } from "../../apps/web/src/receipts/store-settings";
import { loadShopSettings } from "../../apps/web/src/sales/selling-reads";
import { shiftReportTexts } from "../../apps/web/src/screens/shifts/report-texts";
import { shiftReportDocument } from "../../apps/web/src/shifts/shift-report-document";
import { staffNames } from "../../apps/web/src/shifts/shift-reads";
import { shiftReport } from "../../apps/web/src/shifts/shifts-repository";
import { arabicWords, argumentsOf, withTillDatabase } from "./receipt_tools.mts";

const [dataHome, fileName, tenantId, storeName, out] = argumentsOf(5, "shift_report_bytes.mts <data home> <database file> <shop uid> <store name> <out file>") as [string, string, string, string, string];
const t = await arabicWords();

await withTillDatabase(dataHome, fileName, async (db) => {
  const settings = await loadShopSettings(db, tenantId, "SA");
  if (!settings) throw new Error("the shop's country is not known");
  const last = await db.get<{ uid: string }>(
    `SELECT "uid" FROM "shifts" WHERE "tenant_id" = ? AND "closed_at" IS NOT NULL ORDER BY "closed_at" DESC LIMIT 1`,
    [tenantId],
  );
  if (!last) throw new Error("no shift has been closed");
  const context = { db, tenantId, deviceId: "", staffUid: null, currency: settings.currency, now: () => new Date(), newId: () => "" };
  const report = await shiftReport(context, last.uid);
  if (!report.ok) throw new Error(`shift ${last.uid}: ${report.error}`);
  const storeSettings = await readStoreSettings(db, tenantId);
  const document = shiftReportDocument(report.figures, {
    storeName,
    storeSettings,
    country: settings.country,
    locale: "ar",
    texts: shiftReportTexts(t),
    staffNames: await staffNames(db, tenantId),
  });
  const jobs: Uint8Array[] = [];
  const printer = createDesktopReceiptPrinter({
    transport: { print: async (bytes) => void jobs.push(bytes), openDrawer: async () => undefined },
    resolvePrinter: async () => "capture",
  });
  await printer.printShiftReport(document, { paperWidthMm: paperWidthMm(readReceiptSettings(storeSettings).paper) });
  if (jobs.length !== 1) throw new Error(`${jobs.length} jobs were built`);
  writeFileSync(out, jobs[0]!);
  console.log(JSON.stringify({ shift: last.uid, variance: report.figures.variance.status }));
});
