// @vitest-environment happy-dom
// The transfers tab in Arabic over a real shop database: sent from the main branch by scanning, received at the
// north, each action shown only with its right.
import { cleanup, configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import { createShopRepository } from "../../local-db/repository/shop-repository";
import type { StatementDriver } from "../../local-db/statement-driver";
import { freshShopDatabase, insertRows } from "../../local-db/testing/shop-fixture";
import { seedProduct, SHOP } from "../../local-db/testing/stock-fixture";
import { createTransfersController } from "../../stock/transfers-controller";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { TransfersView } from "./transfers-tab";
import { writeGuard } from "../../staff/guard";

configure({ asyncUtilTimeout: 5_000 });
const NORTH = "branch-north";
const BRANCHES = [
  { uid: SHOP, nameAr: "الرئيسي", nameEn: null, code: "MAIN" },
  { uid: NORTH, nameAr: "الشمال", nameEn: null, code: "N" },
];

describe.skipIf(!(await replicaDoorsReady()))("the transfers tab", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  afterEach(async () => {
    cleanup();
    await new Promise((settled) => setTimeout(settled, 50));
  });

  async function shop(): Promise<StatementDriver> {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "branches", BRANCHES.map((b) => ({ uid: b.uid, name_ar: b.nameAr, code: b.code })));
    await insertRows(db, SHOP, "device_branches", [
      { uid: "db-1", bound_device_uid: "till-1", branch_uid: SHOP },
      { uid: "db-2", bound_device_uid: "till-north", branch_uid: NORTH },
    ]);
    await seedProduct(db, { onHand: 10, barcode: "6281000000001" });
    return db;
  }

  async function show(db: StatementDriver, deviceId: string, may: { dispatch: boolean; receive: boolean }) {
    const controller = createTransfersController({
      db,
      repo: createShopRepository(db, { tenantId: SHOP, deviceId }),
      context: { tenantId: SHOP, deviceId, staffUid: "staff-1", currency: "SAR" },
      guard: writeGuard(() => ({
        staff: { uid: "staff-1", role: null, extraPermissions: [...(may.dispatch ? ["transfers:dispatch"] : []), ...(may.receive ? ["transfers:receive"] : [])] },
        tenantId: SHOP,
      })),
    });
    await controller.refresh();
    const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
    render(
      <LanguageProvider controller={languages}>
        <TransfersView controller={controller} branches={BRANCHES} mayDispatch={may.dispatch} mayReceive={may.receive} />
      </LanguageProvider>,
    );
    return controller;
  }

  it("sends 3 scanned at the main branch and receives them at the north", async () => {
    const db = await shop();
    await show(db, "till-1", { dispatch: true, receive: true });
    const search = await screen.findByLabelText("امسح أو ابحث عن منتج");
    fireEvent.change(search, { target: { value: "6281000000001" } });
    fireEvent.keyDown(search, { key: "Enter" });
    const count = await screen.findByLabelText("الكمية");
    fireEvent.change(count, { target: { value: "3" } });
    fireEvent.blur(count);
    fireEvent.click(screen.getByRole("button", { name: "إرسال" }));
    const sent = await screen.findByText(/^أُرسل التحويل TRF-/);
    const number = /TRF-\S+(?=\.)/.exec(sent.textContent ?? "")![0];
    expect(screen.getByText("في الطريق")).toBeTruthy();
    expect((await db.all(`SELECT "qty_base" FROM "stock_transfer_items"`)).map((r) => r.qty_base)).toEqual([3]);
    cleanup();

    await show(db, "till-north", { dispatch: true, receive: true });
    expect(screen.getByText(number)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "استلام" }));
    await screen.findByText("استُلم التحويل في مخزون هذا الفرع.");
    expect(screen.getByText("مُستلم")).toBeTruthy();
    // The north sends only to others: its own branch is not offered.
    expect([...screen.getByRole("combobox").querySelectorAll("option")].map((o) => o.textContent)).toEqual(["الرئيسي"]);
  });

  it.each([
    [true, false],
    [false, true],
    [false, false],
  ])("shows sending only with dispatchTransfers (%s) and receiving only with receiveTransfers (%s)", async (dispatch, receive) => {
    const db = await shop();
    await insertRows(db, SHOP, "stock_transfers", [{ uid: "t-1", transfer_number: "TRF-00000001", branch_uid: SHOP, to_branch_uid: NORTH, currency: "SAR" }]);
    await insertRows(db, SHOP, "stock_transfer_items", [{ uid: "ti-1", transfer_uid: "t-1", product_uid: "p1", qty_base: 2 }]);
    const controller = await show(db, "till-north", { dispatch, receive });
    await screen.findByText("TRF-00000001");
    expect(screen.queryByRole("button", { name: "إرسال" }) !== null).toBe(dispatch);
    expect(screen.queryByRole("button", { name: "استلام" }) !== null).toBe(receive);
    // Asked for anyway, the controller refuses without writing.
    if (!receive) {
      expect(await controller.receive("t-1")).toEqual({ kind: "denied", action: "receiveTransfer" });
      expect(await db.all(`SELECT * FROM "stock_transfer_receipts"`)).toEqual([]);
    }
  });
});
