// @vitest-environment happy-dom
// With the cloud signed in and no staff member, the till draws the lock screen and nothing of the
// routes: at start, after the lock key, and after the idle lock.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { SessionProvider } from "../cloud/session/session-provider";
import { STAFF_KEY, TOKENS_KEY } from "../cloud/session/stored";
import { cloudDoubleForFile, MemoryStorage } from "../cloud/testing";
import { createLanguageController } from "../i18n/language-controller";
import { LanguageProvider } from "../i18n/language-provider";
import { freshShopDatabase } from "../local-db/testing/shop-fixture";
import type { ShopReplicas } from "../local-db/shop-replicas";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { StaffGate } from "./staff-gate";
import { createBootMarks } from "./boot-marks";
import { ShopContext, type OpenShop } from "./shop/shop-context";

const ready = await replicaDoorsReady();
const TILL = "01J00000000000000000000AAA";
const nothingOwed = {
  purgeRevokedDevice: async () => ({ replicaErasure: "no_shop" }),
  recordOwedErase: () => undefined,
  settleOwedErasures: async () => undefined,
};

describe.skipIf(!ready)("the staff gate", () => {
  const h = cloudDoubleForFile();
  let replicas: ReplicaDoors;
  beforeAll(() => {
    replicas = new ReplicaDoors();
  });
  afterAll(() => replicas.close());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  async function show(staff: boolean) {
    const local = new MemoryStorage();
    const session = new MemoryStorage();
    const tenantUid = h().demo.tenantUid;
    local.setItem(TOKENS_KEY, JSON.stringify({ accessToken: await h().tokenFor(TILL), refreshToken: "r", expiresIn: 900 }));
    if (staff) session.setItem(STAFF_KEY, JSON.stringify({ uid: "S1", name: "كاشير", role: "cashier", sessionUid: "ses", tenantUid }));
    const driver = await freshShopDatabase(replicas);
    const shop = { tenantId: tenantUid, deviceId: TILL, handle: { driver, storage: { mode: "native", attempts: [] } } } as unknown as OpenShop;
    const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}) });
    const services = { languages, replicas: {} as ShopReplicas, screens: {}, desktop: true, boot: createBootMarks() };
    render(
      <SessionProvider storage={{ local, session }} purge={nothingOwed}>
        <LanguageProvider controller={languages}>
          <ShopContext.Provider value={shop}>
            <StaffGate services={services} />
          </ShopContext.Provider>
        </LanguageProvider>
      </SessionProvider>,
    );
  }

  const routesDrawn = () => document.querySelectorAll("nav, .wn-shell, a[href^='/pos']").length;

  it("without a staff member only the lock screen stands", async () => {
    await show(false);
    expect(await screen.findByText("من يعمل الآن؟")).toBeTruthy();
    expect(routesDrawn()).toBe(0);
  });

  it("the lock key signs the staff member out and takes every route away", async () => {
    await show(true);
    expect(await screen.findByRole("navigation")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "قفل الشاشة" }));
    expect(await screen.findByText("من يعمل الآن؟")).toBeTruthy();
    expect(routesDrawn()).toBe(0);
  });

  it("the idle lock does the same after the idle minutes", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    await show(true);
    expect(await screen.findByRole("navigation")).toBeTruthy();
    await act(async () => {
      vi.advanceTimersByTime(15 * 60_000);
    });
    await waitFor(() => expect(screen.getByText("من يعمل الآن؟")).toBeTruthy());
    expect(routesDrawn()).toBe(0);
  });
});
