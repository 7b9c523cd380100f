// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import type { BranchesController, BranchesView as View } from "../../staff/branches/branches-controller";
import { BranchesView } from "./branches-view";

afterEach(cleanup);

const VIEW: View = {
  thisDevice: "DEV1",
  devices: [
    { uid: "DEV1", name: null, lastSeen: null },
    { uid: "01HXDEVICE0000000002", name: "كاشير المدخل", lastSeen: new Date(2026, 4, 1, 0, 30).toISOString() },
    { uid: "01HXDEVICE0000000003", name: null, lastSeen: null },
  ],
  branches: [
    { uid: "shop", nameAr: "الرئيسي", nameEn: "Main", code: "MAIN", phone: "", address: "", archived: false, main: true, deviceUids: ["DEV1"] },
    { uid: "b-2", nameAr: "فرع ب", nameEn: "B", code: "B", phone: "", address: "", archived: false, main: false, deviceUids: ["01HXDEVICE0000000002"] },
    { uid: "b-3", nameAr: "فرع قديم", nameEn: "Old", code: "OLD", phone: "", address: "", archived: true, main: false, deviceUids: [] },
  ],
  members: [{ uid: "s-1", name: "عمر", role: "cashier", active: true, branchUids: ["shop"] }],
};

function show(overrides: Partial<BranchesController> = {}) {
  const controller: BranchesController = {
    load: vi.fn(async () => VIEW),
    save: vi.fn(async () => ({ ok: true as const, uid: "b-3" })),
    archive: vi.fn(async () => ({ ok: false as const, reason: "devicesBound" as const, names: ["01HXDEVICE0000000002"] })),
    restore: vi.fn(async () => ({ ok: true as const, uid: "b-3" })),
    bind: vi.fn(async () => ({ ok: true as const, uid: "b-2" })),
    assign: vi.fn(async () => ({ ok: true as const, uid: "s-1" })),
    ...overrides,
  };
  const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
  render(
    <LanguageProvider controller={languages}>
      <BranchesView controller={controller} />
    </LanguageProvider>,
  );
  return controller;
}

describe("the branches screen", () => {
  it("names the bound devices when an archive is refused, and offers no archive of the main branch", async () => {
    const controller = show();
    await screen.findByRole("button", { name: "أرشفة فرع ب" });
    expect(screen.queryByRole("button", { name: "أرشفة الرئيسي" })).toBeNull();
    fireEvent.click(await screen.findByRole("button", { name: "أرشفة فرع ب" }));
    expect(await screen.findByText("أجهزة مربوطة بهذا الفرع: كاشير المدخل. انقلها أولاً.")).toBeTruthy();
    expect(controller.archive).toHaveBeenCalledWith("b-2");
  });

  it("binds another device seen in the shop's data, and moves a staff member by their branch boxes", async () => {
    const controller = show();
    const device = (await screen.findByLabelText("الجهاز")) as HTMLSelectElement;
    expect([...device.options].map((o) => o.textContent)).toEqual(["هذا الجهاز", "كاشير المدخل — آخر ظهور 01/05/2026", "جهاز ينتهي رقمه بـ 000003"]);
    fireEvent.change(device, { target: { value: "01HXDEVICE0000000002" } });
    fireEvent.change(screen.getByLabelText("الفرع"), { target: { value: "b-2" } });
    fireEvent.click(screen.getByRole("button", { name: "ربط" }));
    await vi.waitFor(() => expect(controller.bind).toHaveBeenCalledWith("01HXDEVICE0000000002", "b-2"));
    const who = screen.getByRole("table", { name: "من يعمل أين" });
    fireEvent.click(within(who).getByLabelText("عمر يعمل في فرع ب"));
    await vi.waitFor(() => expect(controller.assign).toHaveBeenCalledWith(VIEW.members[0], ["shop", "b-2"]));
  });

  it("restores an archived branch", async () => {
    const controller = show();
    fireEvent.click(await screen.findByRole("button", { name: "استعادة فرع قديم" }));
    await vi.waitFor(() => expect(controller.restore).toHaveBeenCalledWith("b-3"));
    expect(screen.queryByRole("button", { name: "أرشفة فرع قديم" })).toBeNull();
  });
});
