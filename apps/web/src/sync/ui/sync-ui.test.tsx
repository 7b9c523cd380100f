// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import i18next from "i18next";
import { I18nextProvider, initReactI18next } from "react-i18next";
import { afterEach, describe, expect, it, vi } from "vitest";
import { mergeBundles } from "../../i18n/bundles";
import arSettings from "../../i18n/bundles/ar/settings.json";
import ar from "../../i18n/bundles/ar/sync.json";
import enSettings from "../../i18n/bundles/en/settings.json";
import en from "../../i18n/bundles/en/sync.json";
import { initialStatus, type SyncStatus } from "../engine/status";
import { SnapshotLoading } from "./snapshot-loading";
import { SyncBadge } from "./sync-badge";
import { NO_ACTIONS, SyncActionsContext, SyncViewContext, type SyncView } from "./sync-context";

const i18n = i18next.createInstance();
await i18n.use(initReactI18next).init({
  lng: "en",
  fallbackLng: "ar",
  resources: { ar: { translation: mergeBundles([ar, arSettings]) }, en: { translation: mergeBundles([en, enSettings]) } },
  interpolation: { escapeValue: false },
});

afterEach(cleanup);

function show(node: React.ReactNode, change: Partial<SyncStatus>, view: Partial<SyncView> = {}, syncNow = vi.fn(), dismissClash = vi.fn()) {
  const value: SyncView = { status: { ...initialStatus(true), ...change }, attached: true, realtimeConnected: false, durable: true, ...view };
  render(
    <I18nextProvider i18n={i18n}>
      <SyncActionsContext.Provider value={{ ...NO_ACTIONS, syncNow, dismissClash }}>
        <SyncViewContext.Provider value={value}>{node}</SyncViewContext.Provider>
      </SyncActionsContext.Provider>
    </I18nextProvider>,
  );
  return syncNow;
}

describe("the sync badge and its details", () => {
  it("says what waits, and the details show the failure, the retry and a working Sync now", async () => {
    vi.useFakeTimers({ now: 1_000_000, toFake: ["Date", "setInterval", "clearInterval"] });
    const syncNow = show(<SyncBadge />, {
      phase: "error", lastError: "network", lastErrorDetail: "sync request could not reach the server", pending: 4,
      lastSyncedAt: 999_000, nextRetryAt: 1_007_400,
    });
    const badge = screen.getByRole("button", { name: /Sync failed/ });
    fireEvent.click(badge);
    const dialog = screen.getByRole("dialog", { name: "Sync" });
    expect(dialog.textContent).toContain("Changes waiting to send4");
    // The network is up, but the cloud was not reached: never "Online".
    expect(dialog.textContent).toContain("ConnectionCannot reach the cloud");
    expect(dialog.textContent).toContain("No internet connection. Sending resumes automatically once it returns.");
    expect(dialog.textContent).toContain("Retrying in 8s");
    act(() => vi.advanceTimersByTime(3000));
    expect(dialog.textContent).toContain("Retrying in 5s");
    expect(screen.getByText("sync request could not reach the server").getAttribute("dir")).toBe("ltr");
    const button = screen.getByRole("button", { name: "Sync now" });
    expect(document.activeElement).toBe(button);
    fireEvent.click(button);
    expect(syncNow).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(dialog, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    vi.useRealTimers();
  });

  it("lists refused changes with the hint, and prefers the server's own words in Arabic", async () => {
    await i18n.changeLanguage("ar");
    show(<SyncBadge />, {
      rejected: [
        { eventId: "E1", tableName: "table_orders", action: "update", rowUid: "TO1", reason: "<b>stale</b>" },
        { eventId: "E2", tableName: "stock_transfer_receipts", action: "insert", rowUid: "R2", reason: "transfer_already_received" },
      ],
      lastError: "server", lastErrorReason: { ar: "الخادم في صيانة", en: "Down for upkeep" }, pendingStale: true,
    });
    fireEvent.click(screen.getByRole("button", { name: /تغييرات مرفوضة/ }));
    const dialog = screen.getByRole("dialog");
    // The records and the refusal in words; a reason the till has no words for (markup here) is a plain refusal.
    expect(dialog.textContent).toContain("طلبات الطاولات (تعديل): رفضه الخادم");
    expect(dialog.textContent).toContain("استلام التحويلات (إضافة): استُلم هذا التحويل على نقطة بيع أخرى");
    expect(dialog.textContent).not.toMatch(/table_orders|TO1|stale|_/);
    expect(dialog.querySelector("b")).toBeNull();
    expect(dialog.textContent).toContain("لن تُرسل هذه التغييرات مرة أخرى");
    expect(dialog.textContent).toContain("الخادم في صيانة");
    expect(dialog.textContent).toContain("تغييرات بانتظار الإرسال—");
    await i18n.changeLanguage("en");
  });

  it("lists key clashes with a way to dismiss each, and the updates waiting for rows not held", () => {
    const dismissClash = vi.fn();
    show(
      <SyncBadge />,
      {
        lastSyncedAt: 1,
        clashes: [
          { id: "K1", table: "products", column: "barcode", value: "999", keptUid: "P2", yieldedUid: "P1", at: "2025-01-01T00:00:00Z" },
          { id: "K2", unreadable: true },
        ],
        unheldUpdates: [{ tableName: "products", rowUid: "P9", keptAt: "2025-01-01T00:00:00Z" }],
      },
      {},
      vi.fn(),
      dismissClash,
    );
    fireEvent.click(screen.getByRole("button", { name: /Synced/ }));
    const dialog = screen.getByRole("dialog");
    expect(dialog.textContent).toContain("Products: the barcode “999” stays with the record from another till; the one on this till gave it up.");
    expect(dialog.textContent).toContain("A clash whose record cannot be read.");
    expect(dialog.querySelector("#wn-sync-unheld")?.parentElement?.querySelector("li")?.textContent).toBe("Products");
    expect(dialog.textContent).not.toMatch(/P1|P2|P9/);
    fireEvent.click(screen.getAllByRole("button", { name: "Dismiss" })[1]!);
    expect(dismissClash).toHaveBeenCalledWith("K2");
  });

  it.each([
    [{ pending: 3, lastSyncedAt: 1 }, "Waiting to send: 3"],
    [{ lastSyncedAt: 1 }, "Synced"],
    [{ phase: "blocked" as const }, "Sign-in required"],
  ])("reads %j as %s", (change, text) => {
    show(<SyncBadge />, change);
    expect(screen.getByRole("button").textContent).toBe(text);
  });

  it("shows the first snapshot's progress in tables, and nothing once it is loaded", () => {
    show(<SnapshotLoading />, { snapshotPending: true, snapshotTables: { done: 2, total: 7 } });
    expect(screen.getByRole("status").textContent).toBe("Loading the shop's data… 2 of 7 tables");
    cleanup();
    show(<SnapshotLoading />, { snapshotPending: false });
    expect(screen.queryByRole("status")).toBeNull();
  });
});
