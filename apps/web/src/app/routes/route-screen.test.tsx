// @vitest-environment happy-dom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import { staffRights } from "../../staff/rights";
import { lazyScreen } from "./lazy-screen";
import { RouteScreen } from "./route-screen";
import type { RouteName } from "./route-table";

afterEach(cleanup);

const screens = {
  sales: lazyScreen<object>(() => Promise.reject(new TypeError("Failed to fetch dynamically imported module"))),
  invoices: () => {
    throw new Error("a screen that throws while drawing");
  },
  home: lazyScreen(async () => ({ default: () => <p>home drawn</p> })),
};

function show(route: RouteName) {
  const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}) });
  return render(
    <LanguageProvider controller={languages}>
      <RouteScreen route={route} tab={null} rights={staffRights({ role: "owner", uid: "S1" }, { tenantId: "T1" })} screens={screens} />
    </LanguageProvider>,
  );
}

describe("a screen that fails", () => {
  it.each([
    ["sales", "تعذّر تحميل ملفات هذه الشاشة. تحقّق من الاتصال ثم أعد المحاولة.", "true"],
    ["invoices", "تعذّر عرض هذه الشاشة.", null],
  ] as const)("%s shows its own boundary", async (route, text, chunk) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    show(route);
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toBe(text);
    expect(alert.getAttribute("data-chunk-failed")).toBe(chunk);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe(route === "sales" ? "شاشة البيع" : "الفواتير");
    vi.restoreAllMocks();
  });

  it("the next screen opens as usual", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { rerender } = show("sales");
    await screen.findByRole("alert");
    const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}) });
    rerender(
      <LanguageProvider controller={languages}>
        <RouteScreen route="home" tab={null} rights={staffRights({ role: "owner", uid: "S1" }, { tenantId: "T1" })} screens={screens} />
      </LanguageProvider>,
    );
    expect(await screen.findByText("home drawn")).toBeTruthy();
    vi.restoreAllMocks();
  });
});
