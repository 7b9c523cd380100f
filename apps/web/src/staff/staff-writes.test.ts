// Staff records, branches and payroll through the real doors: the rows, their outbox events and
// the refusals that write nothing.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { freshShopDatabase, insertRows } from "../local-db/testing/shop-fixture";
import type { StatementDriver } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { BranchBindingRequiredError, resolveDeviceBranch } from "../local-db/repository/branch";
import { archiveBranch, bindDevice, listBranches, restoreBranch, saveBranch } from "./branches/branches";
import { devicesInShopData, mergeDevices } from "./branches/known-devices";
import { listStaffMembers, saveStaffMember } from "./members/staff-members";
import { owedNow, recordPayment, setPayTerms } from "./payroll/payroll";
import { OPEN_GUARD } from "./guard-testing";

const ready = await replicaDoorsReady();
const SHOP = "shop-1";

describe.skipIf(!ready)("staff, branches and payroll writes", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  let ids = 0;
  const scope = () => ({ db, tenantId: SHOP, now: () => "2026-03-10T10:00:00.000Z", newUid: () => `01UID${String(++ids).padStart(21, "0")}`, guard: OPEN_GUARD });
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeEach(async () => {
    db = await freshShopDatabase(replicas);
    await insertRows(db, SHOP, "branches", [
      { uid: SHOP, name_ar: "الرئيسي", code: "MAIN", created_at: "2026-01-01T00:00:00.000Z" },
      { uid: "b-2", name_ar: "فرع ب", code: "B", created_at: "2026-01-02T00:00:00.000Z" },
    ]);
  });
  const outbox = () => db.all(`SELECT "table_name", "action", "row_uid", "payload" FROM "outbox" ORDER BY "seq"`);
  const counts = async () => (await db.get(`SELECT (SELECT COUNT(*) FROM "outbox") AS "events", (SELECT COUNT(*) FROM "branches" WHERE "status" = 'archived') AS "archived"`))!;

  describe("staff", () => {
    it("adds a staff member with their branches, then moves them, each row with its event", async () => {
      const added = await saveStaffMember(scope(), null, { name: " Sara ", role: "cashier", active: true, branchUids: [SHOP] });
      expect(added.ok).toBe(true);
      const uid = (added as { uid: string }).uid;
      expect(await listStaffMembers(db, SHOP)).toEqual([{ uid, name: "Sara", role: "cashier", active: true, branchUids: [SHOP] }]);
      expect((await outbox()).map((e) => [e.table_name, e.action])).toEqual([
        ["staff_users", "insert"],
        ["staff_branches", "insert"],
      ]);

      expect(await saveStaffMember(scope(), uid, { name: "Sara", role: "manager", active: true, branchUids: ["b-2"] })).toEqual({ ok: true, uid });
      expect(await listStaffMembers(db, SHOP)).toEqual([{ uid, name: "Sara", role: "manager", active: true, branchUids: ["b-2"] }]);
      const moved = (await outbox()).slice(2);
      expect(moved.map((e) => [e.table_name, e.action])).toEqual([
        ["staff_users", "update"],
        ["staff_branches", "update"],
        ["staff_branches", "insert"],
      ]);
      expect(JSON.parse(String(moved[0]!.payload))).toMatchObject({ uid, role: "manager", tenant_id: SHOP, created_at: "2026-03-10T10:00:00.000Z" });
      expect(JSON.parse(String(moved[1]!.payload))).toMatchObject({ branch_uid: SHOP, deleted_at: "2026-03-10T10:00:00.000Z" });
    });

    it.each([
      ["an empty name", { name: "  ", role: "cashier", active: true, branchUids: [SHOP] }, "name"],
      ["the owner's role", { name: "X", role: "owner", active: true, branchUids: [SHOP] }, "role"],
      ["no branch", { name: "X", role: "cashier", active: true, branchUids: [] }, "noBranch"],
      ["an unknown branch", { name: "X", role: "cashier", active: true, branchUids: ["b-x"] }, "unknownBranch"],
    ] as const)("refuses %s and writes nothing", async (_, form, reason) => {
      expect(await saveStaffMember(scope(), null, form as never)).toEqual({ ok: false, reason });
      expect(await outbox()).toEqual([]);
    });
  });

  describe("branches", () => {
    it("binds a second device to branch B, and rebinding deletes the old row and inserts the new one", async () => {
      const binder = { ...scope(), accountUid: "acct-1" };
      expect(await bindDevice(binder, "DEV2", "b-2")).toEqual({ ok: true, uid: "b-2" });
      expect(await bindDevice(binder, "DEV2", SHOP)).toEqual({ ok: true, uid: SHOP });
      const rows = await db.all(`SELECT "bound_device_uid", "branch_uid", "bound_by_account_uid" FROM "device_branches"`);
      expect(rows).toEqual([{ bound_device_uid: "DEV2", branch_uid: SHOP, bound_by_account_uid: "acct-1" }]);
      const events = await outbox();
      expect(events.map((e) => [e.table_name, e.action])).toEqual([
        ["device_branches", "insert"],
        ["device_branches", "delete"],
        ["device_branches", "insert"],
      ]);
      expect(events[1]!.row_uid).toBe(events[0]!.row_uid);
      expect((await listBranches(db, SHOP)).map((b) => [b.uid, b.main, b.deviceUids])).toEqual([
        [SHOP, true, ["DEV2"]],
        ["b-2", false, []],
      ]);
    });

    it("archiving: never the main branch, not while a device is bound or a staff member works only there", async () => {
      expect(await archiveBranch(scope(), SHOP)).toEqual({ ok: false, reason: "main" });
      await insertRows(db, SHOP, "device_branches", [{ uid: "db-1", bound_device_uid: "DEV2", branch_uid: "b-2" }]);
      expect(await archiveBranch(scope(), "b-2")).toEqual({ ok: false, reason: "devicesBound", names: ["DEV2"] });
      expect(await counts()).toEqual({ events: 0, archived: 0 });

      await db.run(`DELETE FROM "device_branches"`);
      await insertRows(db, SHOP, "staff_users", [{ uid: "s-1", name: "Omar" }]);
      await insertRows(db, SHOP, "staff_branches", [{ uid: "sb-1", staff_uid: "s-1", branch_uid: "b-2" }]);
      expect(await archiveBranch(scope(), "b-2")).toEqual({ ok: false, reason: "onlyBranch", names: ["Omar"] });
      expect(await counts()).toEqual({ events: 0, archived: 0 });

      await insertRows(db, SHOP, "staff_branches", [{ uid: "sb-2", staff_uid: "s-1", branch_uid: SHOP }]);
      expect(await archiveBranch(scope(), "b-2")).toEqual({ ok: true, uid: "b-2" });
      const [event] = await outbox();
      expect(event).toMatchObject({ table_name: "branches", action: "update", row_uid: "b-2" });
      expect(JSON.parse(String(event!.payload))).toMatchObject({ status: "archived", code: "B", name_ar: "فرع ب" });
      // An archived branch takes no device until it is restored.
      expect(await bindDevice({ ...scope(), accountUid: null }, "DEV3", "b-2")).toEqual({ ok: false, reason: "notFound" });
      expect(await restoreBranch(scope(), "b-2")).toEqual({ ok: true, uid: "b-2" });
      expect(await restoreBranch(scope(), "b-2")).toEqual({ ok: false, reason: "notFound" });
      expect(await bindDevice({ ...scope(), accountUid: null }, "DEV3", "b-2")).toEqual({ ok: true, uid: "b-2" });
      expect((await listBranches(db, SHOP)).find((b) => b.uid === "b-2")).toMatchObject({ archived: false, deviceUids: ["DEV3"] });
    });

    it("adding the first branch of a shop without branch rows gives the main branch its own row first", async () => {
      await db.run(`DELETE FROM "branches"`);
      await insertRows(db, SHOP, "store_settings", [{ uid: "s-name", key: "store.name", value: "بقالة النور" }]);
      const member = await saveStaffMember(scope(), null, { name: "Sara", role: "cashier", active: true, branchUids: [SHOP] });
      expect(await resolveDeviceBranch(db, SHOP, "DEV1")).toBe(SHOP);
      const form = { nameAr: "فرع ج", nameEn: "", code: "main", phone: "", address: "" };
      expect(await saveBranch(scope(), null, form)).toEqual({ ok: false, reason: "codeTaken", holder: "بقالة النور" });
      expect(await saveBranch(scope(), null, { ...form, code: "C" })).toMatchObject({ ok: true });
      expect((await listBranches(db, SHOP)).map((b) => [b.nameAr, b.code, b.main])).toEqual([["بقالة النور", "MAIN", true], ["فرع ج", "C", false]]);
      // This till now chooses its branch rather than moving to the new one, and the main branch's staff stay savable.
      await expect(resolveDeviceBranch(db, SHOP, "DEV1")).rejects.toBeInstanceOf(BranchBindingRequiredError);
      const uid = (member as { uid: string }).uid;
      expect(await saveStaffMember(scope(), uid, { name: "Sara", role: "cashier", active: true, branchUids: [SHOP] })).toMatchObject({ ok: true });
      const events = (await outbox()).filter((e) => e.table_name === "branches");
      expect(events.map((e) => [e.action, e.row_uid === SHOP])).toEqual([["insert", true], ["insert", false]]);
    });

    it("knows devices by the cloud's name and when the shop's rows last saw them", async () => {
      await insertRows(db, SHOP, "invoices", [
        { uid: "i1", invoice_number: "N1", currency: "SAR", device_uid: "DEV2", sold_at: "2026-03-01T10:00:00.000Z" },
        { uid: "i2", invoice_number: "N2", currency: "SAR", device_uid: "DEV2", sold_at: "2026-03-05T10:00:00.000Z" },
        { uid: "i3", invoice_number: "N3", currency: "SAR", device_uid: "not an id!", sold_at: "2026-03-06T10:00:00.000Z" },
      ]);
      const seen = await devicesInShopData(db, SHOP);
      expect(seen).toEqual([{ uid: "DEV2", lastSeen: "2026-03-05T10:00:00.000Z" }]);
      expect(mergeDevices("DEV1", seen, [{ uid: "DEV2", name: " Front till " }, { uid: "DEV9", name: "" }, { uid: "../x", name: "bad" }])).toEqual([
        { uid: "DEV1", name: null, lastSeen: null },
        { uid: "DEV2", name: "Front till", lastSeen: "2026-03-05T10:00:00.000Z" },
        { uid: "DEV9", name: null, lastSeen: null },
      ]);
    });

    it("adds a branch with a unique code, in any letter case", async () => {
      const form = { nameAr: "فرع ج", nameEn: "Branch C", code: "C", phone: "", address: "" };
      const added = await saveBranch(scope(), null, form);
      expect(added.ok).toBe(true);
      expect(await saveBranch(scope(), null, { ...form, code: "b" })).toEqual({ ok: false, reason: "codeTaken", holder: "فرع ب" });
      expect(await saveBranch(scope(), null, { ...form, code: "no spaces" })).toEqual({ ok: false, reason: "code" });
      // Its own code is no clash when it is edited.
      expect(await saveBranch(scope(), (added as { uid: string }).uid, { ...form, nameEn: "C" })).toMatchObject({ ok: true });
      expect((await outbox()).map((e) => [e.table_name, e.action])).toEqual([
        ["branches", "insert"],
        ["branches", "update"],
      ]);
    });
  });

  describe("payroll", () => {
    it("a salary of 3000.00 with an advance of 500.00 paid in cash leaves 2500.00 owed and a 500.00 drawer expense in the shift", async () => {
      await insertRows(db, SHOP, "staff_users", [{ uid: "s-1", name: "Omar" }]);
      await insertRows(db, SHOP, "device_branches", [{ uid: "db-1", bound_device_uid: "DEV1", branch_uid: "b-2" }]);
      await insertRows(db, SHOP, "shifts", [{ uid: "shift-1", staff_uid: "m", device_uid: "DEV1", status: "open", opened_at: "2026-03-10T08:00:00.000Z" }]);
      const payroll = { ...scope(), deviceId: "DEV1", actorUid: "m", currency: "SAR" as const };
      expect(await setPayTerms(payroll, "s-1", { salaryMinor: 300_000, cycle: "monthly", effectiveFrom: "2026-03-01" })).toEqual({ ok: true });
      expect(await recordPayment(payroll, { staffUid: "s-1", kind: "advance", amountMinor: 50_000, cash: true, expenseTitle: "Salary advance: Omar" })).toEqual({ ok: true });
      expect(await owedNow(db, SHOP, "s-1", "2026-03-10")).toEqual({ amount: 250_000, currency: "SAR", periodStart: "2026-03-01" });
      // Next month the advance no longer counts.
      expect((await owedNow(db, SHOP, "s-1", "2026-04-02"))?.amount).toBe(300_000);
      const expenses = await db.all(`SELECT "uid", "amount", "shift_uid", "payment_method", "title" FROM "expenses"`);
      expect(expenses).toEqual([{ uid: expect.any(String), amount: 50_000, shift_uid: "shift-1", payment_method: "cash", title: "Salary advance: Omar" }]);
      const event = await db.get(`SELECT "expense_uid", "amount_delta", "shift_uid" FROM "staff_pay_events"`);
      expect(event).toEqual({ expense_uid: expenses[0]!.uid, amount_delta: -50_000, shift_uid: "shift-1" });
      expect((await outbox()).map((e) => [e.table_name, e.action])).toEqual([
        ["staff_pay_terms", "insert"],
        ["expenses", "insert"],
        ["staff_pay_events", "insert"],
      ]);
      // The salary still owed is 2500.00: a cent more is refused, the rest settles the month.
      const salary = { staffUid: "s-1", kind: "salary" as const, cash: false, expenseTitle: "Salary: Omar" };
      expect(await recordPayment(payroll, { ...salary, amountMinor: 250_001 })).toEqual({ ok: false, reason: "aboveOwed" });
      expect(await recordPayment(payroll, { ...salary, amountMinor: 250_000 })).toEqual({ ok: true });
      expect((await owedNow(db, SHOP, "s-1", "2026-03-10"))?.amount).toBe(0);
      expect(await recordPayment(payroll, { ...salary, amountMinor: 1 })).toEqual({ ok: false, reason: "aboveOwed" });
    });

    it("refuses an advance above what the shop's current month still owes, the month turning at the shop's midnight", async () => {
      const at = (day: number, hour: number) => () => new Date(2026, 2, day, hour, 30).toISOString();
      const payroll = (now: () => string) => ({ ...scope(), now, deviceId: "DEV1", actorUid: "m", currency: "SAR" as const });
      await setPayTerms(payroll(at(1, 9)), "s-1", { salaryMinor: 300_000, cycle: "monthly", effectiveFrom: "2026-03-01" });
      const advance = { staffUid: "s-1", kind: "advance" as const, cash: false, expenseTitle: "Salary advance" };
      const lastOfMarch = payroll(at(31, 23));
      expect(await recordPayment(lastOfMarch, { ...advance, amountMinor: 300_001 })).toEqual({ ok: false, reason: "aboveOwed" });
      expect(await Promise.all([200_000, 200_000].map((amountMinor) => recordPayment(lastOfMarch, { ...advance, amountMinor })))).toEqual([
        { ok: true },
        { ok: false, reason: "aboveOwed" },
      ]);
      expect(await recordPayment(lastOfMarch, { ...advance, amountMinor: 100_000 })).toEqual({ ok: true });
      expect(await recordPayment(lastOfMarch, { ...advance, amountMinor: 1 })).toEqual({ ok: false, reason: "aboveOwed" });
      // Half an hour later it is April in the shop: a new month's salary is owed.
      expect(await recordPayment(payroll(at(32, 0)), { ...advance, amountMinor: 300_000 })).toEqual({ ok: true });
      expect(await db.all(`SELECT "period_start", SUM(-"amount_delta") AS "paid" FROM "staff_pay_events" GROUP BY "period_start" ORDER BY 1`)).toEqual([
        { period_start: "2026-03-01", paid: 300_000 },
        { period_start: "2026-04-01", paid: 300_000 },
      ]);
    });

    it("leaves out pay rows it cannot read: a text amount, an unknown kind or cycle, a day that is no day", async () => {
      await insertRows(db, SHOP, "staff_pay_terms", [
        { uid: "t-1", staff_uid: "s-1", salary_minor: 100_000, currency: "SAR", cycle: "monthly", effective_from: "2026-03-01" },
        { uid: "t-2", staff_uid: "s-1", salary_minor: 900_000, currency: "SAR", cycle: "hourly", effective_from: "2026-03-02" },
        { uid: "t-3", staff_uid: "s-1", salary_minor: 900_000, currency: "SAR", cycle: "monthly", effective_from: "soon" },
      ]);
      await insertRows(db, SHOP, "staff_pay_events", [
        { uid: "e-1", payee_staff_uid: "s-1", kind: "advance", amount_delta: -10_000, currency: "SAR", period_start: "2026-03-01" },
        { uid: "e-2", payee_staff_uid: "s-1", kind: "advance", amount_delta: "-99x", currency: "SAR", period_start: "2026-03-01" },
        { uid: "e-3", payee_staff_uid: "s-1", kind: "bonus", amount_delta: 50_000, currency: "SAR", period_start: "2026-03-01" },
        { uid: "e-4", payee_staff_uid: "s-1", kind: "salary", amount_delta: -1, currency: "EGP", period_start: "2026-03-01" },
      ]);
      expect(await owedNow(db, SHOP, "s-1", "2026-03-10")).toEqual({ amount: 90_000, currency: "SAR", periodStart: "2026-03-01" });
    });

    it("refuses a cash payment without an open shift, and one before any terms, writing nothing", async () => {
      const payroll = { ...scope(), deviceId: "DEV1", actorUid: "m", currency: "SAR" as const };
      const payment = { staffUid: "s-1", kind: "advance" as const, amountMinor: 100, cash: true, expenseTitle: "x" };
      expect(await recordPayment(payroll, payment)).toEqual({ ok: false, reason: "noTerms" });
      await setPayTerms(payroll, "s-1", { salaryMinor: 1000, cycle: "weekly", effectiveFrom: "2026-03-01" });
      expect(await recordPayment(payroll, payment)).toEqual({ ok: false, reason: "noShift" });
      expect(await recordPayment(payroll, { ...payment, amountMinor: 0 })).toEqual({ ok: false, reason: "amount" });
      expect(await setPayTerms(payroll, "s-1", { salaryMinor: 1000, cycle: "weekly", effectiveFrom: "2026-13-45" })).toEqual({ ok: false, reason: "date" });
      expect((await outbox()).length).toBe(1);
    });
  });
});
