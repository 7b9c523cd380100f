import { describe, expect, it } from "vitest";
import { replicaDoorsReady } from "../../testing/replica-doors";
import { CASHIER, HOUR, lockOnClock, OWNER, replicaDoorsForFile, SHOP, shopWithStaff, T0 } from "./testing";

const CARD = "04A1B2C3D4E5F6";
const ready = await replicaDoorsReady();

describe.runIf(ready)("NFC cards and passkey counters of the vault", () => {
  const replicas = replicaDoorsForFile();

  async function vaultKeys() {
    const db = await shopWithStaff(replicas());
    const { clock, lock } = lockOnClock();
    const vault = lock.vault(db, SHOP)!;
    return { db, clock, lock, vault, keys: await vault.keys() };
  }

  it("a remembered card opens offline; wrong cards share one guard and lock every card", async () => {
    const t = await vaultKeys();
    await t.keys.rememberCard({ staffUid: CASHIER, cardId: CARD });
    await t.keys.rememberCard({ staffUid: OWNER, cardId: "04FFFFFFFFFFFF" });
    expect(await t.keys.knownCardStaffUids()).toEqual([CASHIER, OWNER]);
    expect(await t.keys.cardArmedAtMs(CASHIER)).toBe(T0);
    expect(await t.keys.attemptCard(CARD)).toEqual({ kind: "ok", staffUid: CASHIER, method: "nfc", atMs: T0 });
    const answers = [];
    for (let i = 0; i < 5; i++) {
      t.clock.now = T0 + (i + 1) * 1000;
      answers.push(await t.keys.attemptCard(`0400000000000${i}`));
    }
    expect(answers.map((a) => (a.kind === "wrong_secret" ? a.attemptsRemaining : a.kind))).toEqual([4, 3, 2, 1, 0]);
    expect(await t.keys.attemptCard("04FFFFFFFFFFFF")).toEqual({ kind: "locked_out", retryAtMs: T0 + 1000 + 5 * 60_000 });
    t.clock.now = T0 + 1000 + 5 * 60_000 + 1;
    expect(await t.keys.attemptCard("04FFFFFFFFFFFF")).toMatchObject({ kind: "ok", staffUid: OWNER });
    // No card id is kept in the clear.
    const meta = await t.db.all(`SELECT "key", "value" FROM "meta"`);
    expect(JSON.stringify(meta)).not.toContain(CARD);
  });

  it("answers expired after the grace time, unknown without cards, and forgets cards with the rest", async () => {
    const t = await vaultKeys();
    expect(await t.keys.attemptCard(CARD)).toEqual({ kind: "unknown_here" });
    await t.keys.rememberCard({ staffUid: CASHIER, cardId: CARD });
    t.clock.now = T0 + 73 * HOUR;
    expect(await t.keys.attemptCard(CARD)).toMatchObject({ kind: "expired", graceHours: 72 });
    await t.vault.forgetAll();
    expect(await t.keys.knownCardStaffUids()).toEqual([]);
  });

  it("a card record moved to another staff member no longer opens and is deleted", async () => {
    const t = await vaultKeys();
    await t.keys.rememberCard({ staffUid: CASHIER, cardId: CARD });
    await t.db.run(`UPDATE "meta" SET "key" = ? WHERE "key" = ?`, [`offline_credential.card.${OWNER}`, `offline_credential.card.${CASHIER}`]);
    expect(await t.keys.attemptCard(CARD)).toEqual({ kind: "unknown_here" });
    expect(await t.keys.knownCardStaffUids()).toEqual([]);
  });

  it("passkeys: ready within the grace time; a counter only grows", async () => {
    const t = await vaultKeys();
    expect(await t.keys.passkeyReadiness()).toBe("expired");
    await t.vault.markServerContact();
    expect(await t.keys.passkeyReadiness()).toBe("ok");
    t.clock.now = T0 + 73 * HOUR;
    expect(await t.keys.passkeyReadiness()).toBe("expired");
    await t.lock.rememberPolicy(SHOP, SHOP, { offlineUnlockEnabled: false });
    expect(await t.keys.passkeyReadiness()).toBe("disabled");

    expect(await t.keys.passkeyCounter("pk-1")).toBe(0);
    expect(await t.keys.notePasskeyCounter("pk-1", 5)).toBe(true);
    expect(await t.keys.notePasskeyCounter("pk-1", 3)).toBe(false);
    expect(await t.keys.notePasskeyCounter("pk-1", Number.NaN)).toBe(false);
    expect(await t.keys.passkeyCounter("pk-1")).toBe(5);
    await t.db.run(`UPDATE "meta" SET "value" = 'not sealed' WHERE "key" = 'offline_credential.passkey_counter.pk-1'`);
    expect(await t.keys.passkeyCounter("pk-1")).toBe(0);
  });
});
