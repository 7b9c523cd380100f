// Guard moments through the real doors: the till_events row and its outbox event commit together or not at all.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { StatementDriver } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { money } from "../common/money";
import { recordGuardMoment } from "./till-events";
import { AT, insert, SHOP, shopDatabase } from "./testing/shop-database";

const ready = await replicaDoorsReady();

const context = {
  uid: "01JTILLEVENT0000000000000A",
  tenantId: SHOP,
  branchUid: "branch",
  deviceUid: "device",
  staffUid: "staff",
  now: AT,
};
const removal = { kind: "cart_line_removed", productUid: "tea", qty: 2, amount: money(1150, "SAR") } as const;

describe.skipIf(!ready)("guard moments", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  beforeEach(async () => {
    db = await shopDatabase(replicas);
  });

  const rows = (table: string) => db.all(`SELECT * FROM "${table}" ORDER BY "uid"`);

  it("writes the till_events row and its outbox event", async () => {
    await recordGuardMoment(db, removal, context, "01JOUTBOX000000000000000001");
    const [row] = await rows("till_events");
    expect(row).toMatchObject({ kind: "cart_line_removed", product_uid: "tea", qty: 2, amount_minor: 1150 });
    const [event] = await rows("outbox");
    expect(event).toMatchObject({ table_name: "till_events", action: "insert", row_uid: context.uid, seq: 1 });
    expect(JSON.parse((event as { payload: string }).payload)).toEqual(row);
  });

  it("leaves no till_events row when the outbox insert fails", async () => {
    // An outbox row already holding the event's uid makes the second insert of the transaction fail.
    await insert(db, "outbox", [
      { uid: "01JOUTBOX000000000000000001", table_name: "x", action: "insert", row_uid: "x", payload: "{}" },
    ]);
    await expect(recordGuardMoment(db, removal, context, "01JOUTBOX000000000000000001")).rejects.toThrow();
    expect(await rows("till_events")).toEqual([]);
    expect(await rows("outbox")).toHaveLength(1);
  });
});
