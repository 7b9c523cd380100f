// @vitest-environment happy-dom
// Adding a branch beside the main one, on a till bound to neither: the gate asks at once which branch
// this till sells from, rather than leaving the screens to fail on a binding that is now required.
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { SessionProvider } from "../../cloud/session/session-provider";
import { MemoryStorage } from "../../cloud/testing";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import { freshShopDatabase } from "../../local-db/testing/shop-fixture";
import type { StatementDriver } from "../../local-db/statement-driver";
import { saveBranch } from "../../staff/branches/branches";
import { OPEN_GUARD } from "../../staff/guard-testing";
import { ReplicaDoors, replicaDoorsReady } from "../../testing/replica-doors";
import { createBootMarks } from "../boot-marks";
import { ShopContext, type OpenShop } from "../shop/shop-context";
import { BranchGate, useBranchesChanged } from "./branch-gate";

const ready = await replicaDoorsReady();
const SHOP = "shop-1";
const TILL = "TILL1";
const nothingOwed = {
  purgeRevokedDevice: async () => ({ replicaErasure: "no_shop" }),
  recordOwedErase: () => undefined,
  settleOwedErasures: async () => undefined,
};

function AddBranch({ db }: { db: StatementDriver }) {
  const changed = useBranchesChanged();
  let n = 0;
  const add = async () => {
    await saveBranch({ db, tenantId: SHOP, guard: OPEN_GUARD, now: () => new Date().toISOString(), newUid: () => `01B${++n}` }, null, {
      nameAr: "فرع الشاطئ",
      nameEn: "",
      code: "BEACH",
      phone: "",
      address: "",
    });
    changed();
  };
  return (
    <button type="button" onClick={() => void add()}>
      أضف فرعاً
    </button>
  );
}

describe.skipIf(!ready)("the branch gate", () => {
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
    // No cloud answers here: the gate works from the shop database alone.
    vi.stubEnv("VITE_WENDRILO_CLOUD_ORIGIN", "http://127.0.0.1:9");
  });
  afterAll(() => {
    vi.unstubAllEnvs();
    return replicas.close();
  });
  afterEach(cleanup);

  it("asks again after a branch is added here, and opens once this till is bound", async () => {
    const db = await freshShopDatabase(replicas);
    const shop = { tenantId: SHOP, deviceId: TILL, handle: { driver: db, storage: { mode: "native", attempts: [] } } } as unknown as OpenShop;
    const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
    render(
      <SessionProvider storage={{ local: new MemoryStorage(), session: new MemoryStorage() }} purge={nothingOwed}>
        <LanguageProvider controller={languages}>
          <ShopContext.Provider value={shop}>
            <BranchGate boot={createBootMarks()}>
              <AddBranch db={db} />
            </BranchGate>
          </ShopContext.Provider>
        </LanguageProvider>
      </SessionProvider>,
    );
    fireEvent.click(await screen.findByRole("button", { name: "أضف فرعاً" }));
    expect(await screen.findByText("اختر فرع هذا الجهاز")).toBeTruthy();
    const choices = screen.getAllByRole("button").map((b) => b.textContent);
    expect(choices).toEqual(["الفرع الرئيسي MAIN", "فرع الشاطئ BEACH"]);
    fireEvent.click(screen.getAllByRole("button")[0]!);
    expect(await screen.findByRole("button", { name: "أضف فرعاً" })).toBeTruthy();
    expect(await db.all(`SELECT "branch_uid" FROM "device_branches" WHERE "bound_device_uid" = ?`, [TILL])).toEqual([{ branch_uid: SHOP }]);
  });
});
