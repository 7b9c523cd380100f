// @vitest-environment happy-dom
// A write that the signed-in staff member lacks the right for is refused by its controller; every settings,
// branches and roster write then says the right's own text, not the general failure.
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import { freshShopDatabase, insertRows } from "../../local-db/testing/shop-fixture";
import type { StatementDriver } from "../../local-db/statement-driver";
import { createBranchesController } from "../../staff/branches/branches-controller";
import { guardWrites, type WriteGuard } from "../../staff/guard";
import { guardOf } from "../../staff/guard-testing";
import { createRosterController } from "../../staff/roster/roster-controller";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { BranchesView } from "../branches/branches-view";
import { RosterWeek } from "../roster/roster-week";
import { readCashierPreferences, writeCashierPreferences } from "./cashier-preferences";
import { CashierScreenSection } from "./cashier-screen-section";
import { StaffSection } from "./staff-section";
import { StoreSection } from "./store-section";
import { listStaffMembers, saveStaffMember } from "../../staff/members/staff-members";
import { createStoreController } from "./store-controller";

const SHOP = "shop-1";
const ar = arabicWhole() as { denied: Record<string, string> };
const MAIN = { uid: SHOP, nameAr: "الرئيسي", nameEn: null, code: "MAIN" };

afterEach(cleanup);

describe.skipIf(!(await replicaDoorsReady()))("a write refused for want of its right", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  let ids = 0;
  const scope = (db: StatementDriver, guard: WriteGuard) => ({ db, tenantId: SHOP, guard, now: () => "2026-03-01T10:00:00.000Z", newUid: () => `01UID${String(++ids).padStart(21, "0")}` });
  const branches = (db: StatementDriver, guard: WriteGuard) =>
    createBranchesController({ ...scope(db, guard), deviceId: "till-1", accountUid: null, cloudDevices: async () => [], afterWrite: () => undefined });

  it.each<[string, string, (db: StatementDriver, guard: WriteGuard) => ReactElement, () => Promise<void>]>([
    ["saving the store's facts", "editSettings", (db, guard) => <StoreSection controller={createStoreController({ ...scope(db, guard), accountCountry: "SA" })} />, async () => {
      fireEvent.click(await screen.findByRole("button", { name: "حفظ" }));
    }],
    ["the cashier screen's price tier", "editSettings", (db, guard) => (
      <CashierScreenSection model={guardWrites({ load: () => readCashierPreferences(db), save: (value: Parameters<typeof writeCashierPreferences>[1]) => writeCashierPreferences(db, value) }, { save: "editSettings" }, guard)} />
    ), async () => {
      fireEvent.change(await screen.findByRole("combobox"), { target: { value: "wholesale" } });
    }],
    ["saving a staff member from the editor dialog", "editStaff", (db, guard) => (
      <StaffSection model={{ load: async () => ({ members: await listStaffMembers(db, SHOP), branches: [MAIN] }), save: (uid, form) => saveStaffMember(scope(db, guard), uid, form) }} />
    ), async () => {
      fireEvent.click(await screen.findByRole("button", { name: "إضافة موظف" }));
      fireEvent.change(within(screen.getByRole("dialog")).getByLabelText("الاسم"), { target: { value: "مدير" } });
      fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "حفظ" }));
    }],
    ["archiving a branch", "editBranches", (db, guard) => <BranchesView controller={branches(db, guard)} />, async () => {
      fireEvent.click(await screen.findByRole("button", { name: "أرشفة فرع ب" }));
    }],
    ["restoring an archived branch", "editBranches", (db, guard) => <BranchesView controller={branches(db, guard)} />, async () => {
      fireEvent.click(await screen.findByRole("button", { name: "استعادة فرع قديم" }));
    }],
    ["saving a branch's roster week", "editRoster", (db, guard) => (
      <RosterWeek view={{ roster: null, members: [], branches: [MAIN] }} branchUid={SHOP} controller={createRosterController({ ...scope(db, guard), mainBranch: MAIN, afterWrite: () => undefined })} mayEdit onSaved={() => undefined} />
    ), async () => {
      fireEvent.click(await screen.findByRole("button", { name: /حفظ الأسبوع/ }));
    }],
  ])("%s says the right's text", async (_, action, element, act) => {
    const db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "branches", [
      { uid: SHOP, name_ar: "الرئيسي", code: "MAIN" },
      { uid: "b-2", name_ar: "فرع ب", code: "B" },
      { uid: "b-3", name_ar: "فرع قديم", code: "OLD", status: "archived" },
    ]);
    const before = await db.all(`SELECT COUNT(*) AS "n" FROM "outbox"`);
    const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
    render(<LanguageProvider controller={languages}>{element(db, guardOf("viewer", SHOP))}</LanguageProvider>);
    await act();
    expect(await screen.findByText(ar.denied[action]!)).toBeTruthy();
    expect(await db.all(`SELECT COUNT(*) AS "n" FROM "outbox"`)).toEqual(before);
  });
});
