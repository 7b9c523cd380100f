// The shift report's print job as the till builds it for a shift, run on the till's own shop database:
// the same reads, words and builder the shifts screen prints with, so a journey can compare the bytes a
// print queue received with these. Usage:
//   tsx shift_report_bytes.mts <data home> <database file> <shop uid> <store name> <out file>
// The shift is the one closed last.
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createInstance } from "i18next";
import { createDesktopSqliteDriver } from "../../apps/web/src/local-db/driver";
import { createDesktopCommands } from "../../apps/web/src/platform/desktop/commands";
import { createInvokeCommand } from "../../apps/web/src/platform/desktop/invoke-command";
import { createDesktopReceiptPrinter } from "../../apps/web/src/receipts/receipt-printer";
import { paperWidthMm, readReceiptSettings } from "../../apps/web/src/receipts/receipt-settings";
import { readStoreSettings } from "../../apps/web/src/receipts/store-settings";
import { loadShopSettings } from "../../apps/web/src/sales/selling-reads";
import { shiftReportTexts } from "../../apps/web/src/screens/shifts/report-texts";
import { shiftReportDocument } from "../../apps/web/src/shifts/shift-report-document";
import { staffNames } from "../../apps/web/src/shifts/shift-reads";
import { shiftReport } from "../../apps/web/src/shifts/shifts-repository";
import { Doors } from "../../apps/web/src/testing/doors";

const args = process.argv.slice(2);
if (args.length !== 5) throw new Error("usage: shift_report_bytes.mts <data home> <database file> <shop uid> <store name> <out file>");
const [dataHome, fileName, tenantId, storeName, out] = args as [string, string, string, string, string];

// The Arabic words, every file of the language merged as the till merges them.
const bundles = join(import.meta.dirname, "../../apps/web/src/i18n/bundles/ar");
const i18n = createInstance();
await i18n.init({ lng: "ar", resources: {}, interpolation: { escapeValue: false }, initAsync: false, showSupportNotice: false } as Parameters<typeof i18n.init>[0]);
for (const file of readdirSync(bundles).filter((name) => name.endsWith(".json")).sort()) {
  i18n.addResourceBundle("ar", "translation", JSON.parse(readFileSync(join(bundles, file), "utf8")), true, true);
}

const doors = new Doors({ ...process.env, XDG_DATA_HOME: dataHome });
try {
  const db = await createDesktopSqliteDriver(fileName, createDesktopCommands(createInvokeCommand((cmd, args) => doors.invoke(cmd, args as Record<string, unknown>))));
  const settings = await loadShopSettings(db, tenantId, "SA");
  if (!settings) throw new Error("the shop's country is not known");
  const context = { db, tenantId, deviceId: "", staffUid: null, currency: settings.currency, now: () => new Date(), newId: () => "" };
  const last = await db.get<{ uid: string }>(
    `SELECT "uid" FROM "shifts" WHERE "tenant_id" = ? AND "closed_at" IS NOT NULL ORDER BY "closed_at" DESC LIMIT 1`,
    [tenantId],
  );
  if (!last) throw new Error("no shift has been closed");
  const shiftUid = last.uid;
  const report = await shiftReport(context, shiftUid);
  if (!report.ok) throw new Error(`shift ${shiftUid}: ${report.error}`);
  const storeSettings = await readStoreSettings(db, tenantId);
  const document = shiftReportDocument(report.figures, {
    storeName,
    storeSettings,
    country: settings.country,
    locale: "ar",
    texts: shiftReportTexts(i18n.t),
    staffNames: await staffNames(db, tenantId),
  });
  let job: Uint8Array | null = null;
  const printer = createDesktopReceiptPrinter({
    transport: {
      print: async (bytes) => {
        job = bytes;
      },
      openDrawer: async () => undefined,
    },
    resolvePrinter: async () => "capture",
  });
  await printer.printShiftReport(document, { paperWidthMm: paperWidthMm(readReceiptSettings(storeSettings).paper) });
  if (job === null) throw new Error("no job was built");
  writeFileSync(out, job);
  console.log(JSON.stringify({ shift: shiftUid, variance: report.figures.variance.status }));
} finally {
  await doors.close();
}
