import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Row, StatementDriver } from "../statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { freshShopDatabase, insertRows } from "../testing/shop-fixture";
import { BranchBindingRequiredError } from "./branch";
import { createShopRepository } from "./shop-repository";

const SHOP = "shop-1";
const DEVICE = "DEVICE0000000000000000000A";

describe.skipIf(!(await replicaDoorsReady()))("stock on hand through the real doors", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());

  async function shop(tables: Record<string, Row[]>): Promise<StatementDriver> {
    const db = await freshShopDatabase(replicas);
    for (const [table, rows] of Object.entries(tables)) await insertRows(db, SHOP, table, rows);
    return db;
  }
  const repoOver = (db: StatementDriver) => createShopRepository(db, { tenantId: SHOP, deviceId: DEVICE });
  let seq = 0;
  const move = (product: string, qty: number, more: Row = {}): Row => ({
    uid: `m${++seq}`,
    product_uid: product,
    qty_delta: qty,
    ...more,
  });
  const checkpoint = (product: string, version: number, qty: number, more: Row = {}): Row => ({
    uid: `c${++seq}`,
    product_uid: product,
    boundary_version: version,
    qty_base: qty,
    ...more,
  });
  const boundary = (value: string) => ({ meta: [{ key: "ledger.adopted_boundary", value }] });

  // Movements of 1, 2 and 4 acknowledged at versions 4 and 6 and not at all; a checkpoint at 5 holds 10.
  const movements = () => [move("p", 1, { sync_version: 4 }), move("p", 2, { sync_version: 6 }), move("p", 4)];
  const deleted = { deleted_at: "2024-05-02T00:00:00Z" };
  it.each([
    { label: "boundary 7: the checkpoint and what came after it", meta: "7", checkpoints: [[5, 10]], stock: 10 + 2 + 4 },
    { label: "no boundary: every movement and no checkpoint", meta: null, checkpoints: [[5, 10]], stock: 1 + 2 + 4 },
    { label: "a checkpoint above the boundary does not count", meta: "4", checkpoints: [[5, 10]], stock: 1 + 2 + 4 },
    {
      label: "the newest checkpoint at or under the boundary wins",
      meta: "9",
      checkpoints: [[3, 50], [5, 10], [9, 20], [10, 999]],
      stock: 20 + 4,
    },
    { label: "a deleted checkpoint does not count", meta: "7", checkpoints: [[5, 10], [6, 70, deleted]], stock: 10 + 2 + 4 },
    // Read with a bare CAST, "abc" would be boundary 0 and let the checkpoint at 0 replace the movements.
    { label: "a boundary that is not a number is none", meta: "abc", checkpoints: [[0, 50]], stock: 1 + 2 + 4 },
  ] as const)("$label", async ({ meta, checkpoints, stock }) => {
    const db = await shop({
      ...(meta === null ? {} : boundary(meta)),
      stock_movements: movements(),
      stock_checkpoints: checkpoints.map(([version, qty, more]) => checkpoint("p", version, qty, more)),
    });
    expect(await repoOver(db).getStockOnHand("p")).toBe(stock);
  });

  it("keeps a batch's checkpoint to that batch's movements", async () => {
    const db = await shop({
      ...boundary("7"),
      stock_movements: [move("p", 1, { sync_version: 3 }), move("p", 2, { sync_version: 3, batch_uid: "b1" })],
      stock_checkpoints: [checkpoint("p", 5, 10, { batch_uid: "b1" })],
    });
    // The unbatched movement has no checkpoint of its own, so it counts; the batch's is covered.
    expect(await repoOver(db).getStockOnHand("p")).toBe(1 + 10);
  });

  it("answers every asked uid, its sum to three decimals with halves up, and never -0", async () => {
    const db = await shop({
      stock_movements: [
        move("sold", 10),
        move("sold", -3.0004),
        move("drift", 0.1),
        move("drift", 0.2),
        move("drift", -0.3),
        move("half-up", 0.0005),
        move("half-down", -0.0005),
        move("tiny", -0.0004),
        move("other-shop", 5, { tenant_id: "shop-2" }),
      ],
    });
    const asked = ["sold", "drift", "half-up", "half-down", "tiny", "other-shop", "none", "sold"];
    const stock = await repoOver(db).getStockOnHandMany(asked);
    expect(Object.fromEntries(stock)).toEqual({
      sold: 7,
      drift: 0,
      "half-up": 0.001,
      "half-down": 0,
      tiny: 0,
      "other-shop": 0,
      none: 0,
    });
    expect([...stock.values()].some((qty) => Object.is(qty, -0))).toBe(false);
    expect(await repoOver(db).getStockOnHandMany([])).toEqual(new Map());
  });

  it("reads many products' stock in as many statements as one product's", async () => {
    const db = await shop({ stock_movements: ["a", "b", "c", "d", "e"].map((uid) => move(uid, 1)) });
    let statements = 0;
    const counting: StatementDriver = {
      exec: (sql) => (statements++, db.exec(sql)),
      run: (sql, params) => (statements++, db.run(sql, params)),
      all: (sql, params) => (statements++, db.all(sql, params)),
      get: (sql, params) => (statements++, db.get(sql, params)),
      transaction: (fn) => db.transaction(fn),
    };
    const countFor = async (uids: string[]) => {
      statements = 0;
      await repoOver(counting).getStockOnHandMany(uids);
      return statements;
    };
    expect(await countFor(["a", "b", "c", "d", "e"])).toBe(await countFor(["a"]));
  });

  describe("the device's branch", () => {
    const branch = (uid: string, more: Row = {}): Row => ({ uid, ...more });
    // One movement per branch, each a different power of ten; rows without a branch are the main branch's.
    const movements = [
      move("p", 1),
      move("p", 10, { branch_uid: "b-live" }),
      move("p", 100, { branch_uid: "b-other" }),
      move("p", 1000, { branch_uid: SHOP }),
    ];
    const archived = { status: "archived" };

    it.each([
      { label: "no branches: the main branch", branches: [], binding: null, stock: 1001 },
      {
        label: "bound: that branch, however many are live",
        branches: [branch("b-live"), branch("b-other")],
        binding: "b-other",
        stock: 100,
      },
      {
        label: "one live and one archived: the live one",
        branches: [branch("b-live"), branch("b-old", archived)],
        binding: null,
        stock: 10,
      },
      {
        label: "one live and one deleted: the live one",
        branches: [branch("b-live"), branch("b-other", { deleted_at: "2024-05-02T00:00:00Z" })],
        binding: null,
        stock: 10,
      },
      { label: "only archived ones: the main branch", branches: [branch("b-old", archived)], binding: null, stock: 1001 },
      {
        label: "another device's binding is not this one's",
        branches: [branch("b-live")],
        binding: null,
        otherDevice: "b-other",
        stock: 10,
      },
    ])("$label", async ({ branches, binding, otherDevice, stock }) => {
      const bindings = [
        ...(binding ? [{ uid: "d1", bound_device_uid: DEVICE, branch_uid: binding }] : []),
        ...(otherDevice ? [{ uid: "d2", bound_device_uid: "DEVICE0000000000000000000B", branch_uid: otherDevice }] : []),
      ];
      const db = await shop({ branches, device_branches: bindings, stock_movements: movements });
      expect(await repoOver(db).getStockOnHand("p")).toBe(stock);
    });

    it("refuses to guess among several live branches", async () => {
      const db = await shop({
        branches: [branch("b-live"), branch("b-other"), branch("b-third"), branch("b-old", archived)],
        device_branches: [],
        stock_movements: movements,
      });
      const refusal = await repoOver(db).getStockOnHandMany(["p"]).catch((e: unknown) => e);
      expect(refusal).toBeInstanceOf(BranchBindingRequiredError);
      expect(refusal).toMatchObject({
        code: "branch_binding_required",
        liveBranches: 3,
        message: "branch_binding_required: this device is not bound to a branch and the business has 3",
      });
      await expect(repoOver(db).getExpiredStockMany(["p"], "2024-05-01")).rejects.toBeInstanceOf(BranchBindingRequiredError);
    });
  });

  it("gives a composite the whole units its scarcest component allows", async () => {
    const line = (product: string, component: string, qty: number, more: Row = {}): Row => ({
      uid: `r${++seq}`,
      product_uid: product,
      component_product_uid: component,
      qty_per_unit: qty,
      ...more,
    });
    const composite = (uid: string) => ({ uid, kind: "composite" });
    const db = await shop({
      products: [...["meal", "empty", "free", "owed"].map(composite), { uid: "plain" }],
      stock_movements: [
        move("bun", 7),
        // Three 0.1 movements sum to 0.30000000000000004: still three whole units of 0.1.
        move("sauce", 0.1),
        move("sauce", 0.1),
        move("sauce", 0.1),
        move("short", -2),
        move("meal", 50),
        move("plain", 4),
      ],
      product_recipe_items: [
        line("meal", "bun", 2),
        line("meal", "sauce", 0.1),
        line("meal", "short", 1, { deleted_at: "2024-05-02T00:00:00Z" }),
        line("free", "bun", 0),
        line("owed", "short", 1),
      ],
    });
    const repo = repoOver(db);
    // The branch goes with the composites, the ledger with the recipes, then the components' ledger.
    const { result: stock, turns } = await replicas.turns(() => repo.getStockOnHandMany(["meal", "empty", "free", "owed", "plain", "bun"]));
    expect(turns.map((statements) => statements.length)).toEqual([2, 2, 1]);
    expect((await replicas.turns(() => repo.getStockOnHandMany(["plain", "bun"]))).turns.length).toBe(2);
    expect(Object.fromEntries(stock)).toEqual({
      meal: 3,
      empty: 0,
      free: 0,
      owed: 0,
      plain: 4,
      bun: 7,
    });
    // Read alone, a composite answers its own ledger.
    expect(await repo.getStockOnHand("meal")).toBe(50);
  });

  describe("batches", () => {
    const batch = (uid: string, expiry: string | null, received: string, more: Row = {}): Row => ({
      uid,
      product_uid: "p",
      expiry_date: expiry,
      received_at: received,
      batch_number: `N-${uid}`,
      ...more,
    });
    const batched = () =>
      shop({
        ...boundary("7"),
        product_batches: [
          batch("late", "2024-06-01", "2024-01-02T00:00:00Z"),
          batch("never", null, "2024-01-01T00:00:00Z"),
          batch("soon-b", "2024-03-01", "2024-02-01T00:00:00Z"),
          batch("soon-a", "2024-03-01", "2024-01-15T00:00:00Z"),
          batch("gone", "2024-01-01", "2024-01-01T00:00:00Z", { deleted_at: "2024-02-01T00:00:00Z" }),
          batch("q-other", "2024-01-01", "2024-01-01T00:00:00Z", { product_uid: "q" }),
        ],
        stock_movements: [
          move("p", 3, { batch_uid: "late" }),
          move("p", 2, { batch_uid: "soon-a" }),
          move("p", -0.25, { batch_uid: "soon-a" }),
          move("p", 5, { batch_uid: "soon-b", sync_version: 2 }),
          move("p", -5, { batch_uid: "soon-b" }),
          move("p", 9),
          move("q", 4, { batch_uid: "q-other" }),
        ],
        // Covers soon-b's acknowledged +5 with 1.5.
        stock_checkpoints: [checkpoint("p", 6, 1.5, { batch_uid: "soon-b" })],
      });

    it("lists live batches first expiring first, each with its own ledger", async () => {
      const balances = await repoOver(await batched()).getBatchBalances("p");
      expect(balances.map(({ uid, qty }) => [uid, qty])).toEqual([
        ["soon-a", 1.75],
        ["soon-b", -3.5],
        ["late", 3],
        ["never", 0],
      ]);
      expect(balances[0]).toEqual({
        uid: "soon-a",
        batchNumber: "N-soon-a",
        expiryDate: "2024-03-01",
        receivedAt: "2024-01-15T00:00:00Z",
        qty: 1.75,
      });
      expect(await repoOver(await batched()).getBatchBalances("none")).toEqual([]);
    });

    it.each([
      { today: "2024-03-01", expired: { q: [["q-other", 4]] } },
      { today: "2024-03-02", expired: { p: [["soon-a", 1.75]], q: [["q-other", 4]] } },
      { today: "2024-06-02", expired: { p: [["soon-a", 1.75], ["late", 3]], q: [["q-other", 4]] } },
    ])("lists batches past their date on $today that still hold stock", async ({ today, expired }) => {
      const found = await repoOver(await batched()).getExpiredStockMany(["p", "q", "p", "none"], today);
      const compact = Object.fromEntries([...found].map(([uid, list]) => [uid, list.map((b) => [b.batchUid, b.qty])]));
      expect(compact).toEqual(expired);
    });

    it("rounds a batch's quantity by its magnitude, as stock on hand rounds the same movements", async () => {
      const db = await shop({
        product_batches: [batch("b", null, "2024-01-01T00:00:00Z", { product_uid: "r" })],
        stock_movements: [move("r", 0.25, { batch_uid: "b" }), move("r", 0.2505, { batch_uid: "b" })],
      });
      const repo = repoOver(db);
      expect(await repo.getStockOnHand("r")).toBe(0.5);
      expect((await repo.getBatchBalances("r")).map((b) => b.qty)).toEqual([0.5]);
    });

    it("refuses a day that is not a calendar date", async () => {
      const repo = repoOver(await batched());
      for (const day of ["2024-02-30", "2024-3-01", "01/03/2024"]) {
        await expect(repo.getExpiredStockMany(["p"], day)).rejects.toThrow(`not a calendar date written YYYY-MM-DD: ${day}`);
      }
    });
  });
});
