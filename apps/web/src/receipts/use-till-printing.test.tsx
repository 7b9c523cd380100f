// @vitest-environment happy-dom
import { renderHook, waitFor } from "@testing-library/react";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import type { StatementDriver } from "../local-db/statement-driver";
import { desktopCapabilities } from "../platform/desktop/platform";
import { createCurrentPrinter } from "../platform/receipt-printer";
import { createShownDocuments } from "../platform/shown-documents";
import { createWebPlatform } from "../platform/web/platform";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { createLastSaleSlot } from "./last-sale";
import { record } from "./testing/sample-sale-record";
import { useTillPrinting, type TillPrintingSetup } from "./use-till-printing";

const ready = await replicaDoorsReady();
const SHOP = "shop-1";

describe.skipIf(!ready)("the sales screen's printing", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(async () => {
    replicas = new ReplicaDoors();
    db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "store_settings", [
      { uid: "a", key: "receipt.auto_print", value: "1" },
      { uid: "b", key: "store.tax_number", value: "300000000000003" },
    ]);
    await db.run(`INSERT INTO "meta" ("key", "value") VALUES ('receipt.printer', 'Front')`);
  });
  afterAll(() => replicas.close());

  it("prints a posted sale once on the chosen printer, and a reprint records the drawer opening", async () => {
    const jobs: [string, string | null][] = [];
    const printer = {
      listPrinters: async () => [],
      print: async (bytes: Uint8Array, name: string | null = null) => void jobs.push([Buffer.from(bytes).toString("latin1"), name]),
      openDrawer: async (name: string | null = null) => void jobs.push(["drawer", name]),
    };
    const runtime = {
      platform: { ...createWebPlatform({ navigator: {} }), printer },
      capabilities: desktopCapabilities(false),
      currentPrinter: createCurrentPrinter(),
      shownDocuments: createShownDocuments(),
    };
    const setup: TillPrintingSetup = {
      runtime,
      db,
      tenantId: SHOP,
      branchUid: "branch",
      deviceUid: "device",
      staffUid: "staff",
      cashierName: "Mona",
      storeName: "Salam",
      country: "SA",
      taxRatePercent: 15,
      taxInclusive: true,
      locale: "en",
      t: (key) => key.split(".").at(-1) as string,
      readBranch: async () => ({ name: "Olaya" }),
      lastSale: createLastSaleSlot(),
    };
    const { result, unmount } = renderHook(() => useTillPrinting(setup));
    result.current.saleCompleted(record);
    result.current.saleCompleted(record);
    await waitFor(() => expect(jobs).toHaveLength(1));
    await waitFor(() => expect(result.current.hasLastSale).toBe(true));
    const [text, name] = jobs[0] as [string, string | null];
    expect(name).toBe("Front");
    expect(text).toContain("simplifiedTaxInvoice");
    expect(text).toContain("Olaya");
    expect(text).toMatch(/machineAuth +A/);

    result.current.printLast();
    await waitFor(async () => expect(await db.all(`SELECT "kind", "staff_uid" FROM "till_events"`)).toEqual([{ kind: "drawer_opened_no_sale", staff_uid: "staff" }]));
    expect(jobs).toHaveLength(2);
    expect(result.current.messages).toEqual([]);
    unmount();
    expect(await runtime.currentPrinter.resolve()).toBeNull();

    // Back on the sales screen later, the same sale is still there to print again.
    const again = renderHook(() => useTillPrinting(setup));
    expect(again.result.current.hasLastSale).toBe(true);
    again.result.current.printLast();
    await waitFor(() => expect(jobs).toHaveLength(3));
    again.unmount();
  });
});
