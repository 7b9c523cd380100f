// The devices part of the settings screen: kitchen printers, a test page and the cash drawer.
import type { StatementDriver } from "../local-db/statement-driver";
import type { DesktopPrinter } from "../platform/desktop/printer";
import type { CurrentPrinter } from "../platform/receipt-printer";
import { kitchenPaperOf, readKitchenPrinterSettings, writeKitchenSetting, type KitchenPrinterSettings, type KitchenStation } from "./kitchen-printing";
import { buildPrintJob } from "./print-job";

export interface DevicesView {
  readonly printers: readonly string[];
  readonly stations: readonly KitchenStation[];
  readonly kitchen: KitchenPrinterSettings;
  /** False when this host has no raw printing: the fields are shown but cannot be used. */
  readonly rawPrinting: boolean;
}

export interface DevicesScope {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly rawPrinting: boolean;
  readonly printerPort: DesktopPrinter | undefined;
  readonly currentPrinter: CurrentPrinter;
  /** The shop's receipt paper, as it stands now. */
  readonly paperWidthMm: () => Promise<number>;
  readonly now: () => Date;
}

export interface DevicesController {
  load(): Promise<DevicesView>;
  /** key: "kitchen.printer", "kitchen.paper", or a station's "kitchen.station.{uid}.printer" / ".paper". */
  setKitchen(key: string, value: string): Promise<void>;
  printTestPage(): Promise<void>;
  openDrawer(): Promise<void>;
}

const STATIONS_SQL =
  `SELECT "uid", "name", "sort_order" FROM "kitchen_stations" WHERE "tenant_id" = ? AND "deleted_at" IS NULL AND "is_active" = 1`;

const KITCHEN_KEY = /^kitchen\.(printer|paper|station\.[A-Za-z0-9_-]+\.(printer|paper))$/;

function stationOf(row: Record<string, unknown>): KitchenStation | null {
  const { uid, name, sort_order: sortOrder } = row;
  if (typeof uid !== "string" || typeof name !== "string") return null;
  return { uid, name, sortOrder: typeof sortOrder === "number" && Number.isFinite(sortOrder) ? sortOrder : 0 };
}

export function createDevicesController(scope: DevicesScope): DevicesController {
  const { db } = scope;
  const port = (): DesktopPrinter => {
    if (!scope.printerPort || !scope.rawPrinting) throw new Error("this host has no raw printing");
    return scope.printerPort;
  };
  return {
    async load() {
      const rows = await db.all<Record<string, unknown>>(STATIONS_SQL, [scope.tenantId]);
      const stations = rows.flatMap((row) => stationOf(row) ?? []);
      const printers = scope.printerPort && scope.rawPrinting ? await scope.printerPort.listPrinters().catch(() => []) : [];
      return { printers, stations, kitchen: await readKitchenPrinterSettings(db, stations.map((s) => s.uid)), rawPrinting: scope.rawPrinting };
    },
    async setKitchen(key, value) {
      if (!KITCHEN_KEY.test(key)) throw new RangeError(`not a kitchen setting: ${key}`);
      await writeKitchenSetting(db, key, key.endsWith(".paper") ? kitchenPaperOf(value) : value);
    },
    async printTestPage() {
      const bytes = buildPrintJob({ kind: "testPage", now: scope.now() }, { paperWidthMm: await scope.paperWidthMm() });
      await port().print(bytes, await scope.currentPrinter.resolve());
    },
    async openDrawer() {
      await port().openDrawer(await scope.currentPrinter.resolve());
    },
  };
}
