// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import type { ReportsController, TabFigures } from "../../reports/reports-controller";
import { ReportsView } from "./reports-view";

afterEach(cleanup);

const BRANCHES = [
  { uid: "shop", nameAr: "الرئيسي", nameEn: "Main", code: "MAIN", phone: "", address: "", archived: false, main: true, deviceUids: ["DEV1"] },
  { uid: "b-2", nameAr: "فرع ب", nameEn: "B", code: "B", phone: "", address: "", archived: false, main: false, deviceUids: [] },
];

function show(answer: TabFigures) {
  const controller: ReportsController = { load: vi.fn(async () => answer) };
  const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
  render(
    <LanguageProvider controller={languages}>
      <ReportsView controller={controller} currency="SAR" branches={BRANCHES} own="shop" />
    </LanguageProvider>,
  );
  return controller;
}

describe("the reports screen", () => {
  it("reads this branch by default and every branch once all are chosen", async () => {
    const controller = show({
      kind: "overview",
      figures: { sales: 11500, invoiceCount: 1, averageSale: 11500, returns: 0, netSales: 11500, payments: [{ method: "cash", amount: 11500 }] },
      days: [{ day: "2024-05-01", value: 11500 }],
    });
    expect((await screen.findAllByText("115.00 ر.س", { exact: false })).length).toBeGreaterThan(0);
    expect(controller.load).toHaveBeenLastCalledWith("overview", expect.anything(), "shop");
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "" } });
    await vi.waitFor(() => expect(controller.load).toHaveBeenLastCalledWith("overview", expect.anything(), null));
  });

  it("draws the period day by day as one labelled image, time running right to left in Arabic, its numbers in a table", async () => {
    const days = [
      { day: "2024-05-01", value: 11500 },
      { day: "2024-05-02", value: 0 },
      { day: "2024-05-03", value: -2300 },
    ];
    show({ kind: "profitLoss", figures: { revenue: 9200, cost: 0, grossProfit: 9200, expenses: [], expensesTotal: 0, netProfit: 9200 }, days });
    const chart = await screen.findByRole("img");
    expect(chart.getAttribute("aria-label")).toBe(
      "صافي الربح حسب اليوم من 01/05/2024 إلى 03/05/2024: الأعلى 115.00 ر.س يوم 01/05/2024، والأدنى \u200e-23.00 ر.س يوم 03/05/2024.",
    );
    const bars = [...chart.querySelectorAll("rect")].map((bar) => Number(bar.getAttribute("x")));
    expect(bars[0]).toBeGreaterThan(bars[1]!);
    expect(bars[1]).toBeGreaterThan(bars[2]!);
    expect([...chart.querySelectorAll(".wn-chart-time")].map((label) => label.textContent)).toEqual(["01/05", "02/05", "03/05"]);
    const table = screen.getAllByRole("table").at(-1)!;
    expect([...table.querySelectorAll("tbody tr")].map((row) => row.textContent)).toEqual([
      "01/05/2024115.00 ر.س",
      "02/05/20240.00 ر.س",
      "03/05/2024\u200e-23.00 ر.س",
    ]);
  });

  it.each<[string, TabFigures, string]>([
    [
      "the end-of-day heading",
      {
        kind: "endOfDay",
        figures: {
          day: "2024-05-03",
          sales: { sales: 0, invoiceCount: 0, averageSale: 0, returns: 0, netSales: 0, payments: [] },
          expenses: [],
          expensesTotal: 0,
          shifts: [],
          variancesTotal: 0,
        },
      },
      "يوم 03/05/2024",
    ],
    ["the guard's week", { kind: "guard", week: "2024-04-27", figures: [] }, "لا لحظات للحارس في الأسبوع الذي يبدأ 27/04/2024."],
  ])("writes %s's day in the language's order, never as stored", async (_, answer, text) => {
    show(answer);
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it("works the zakat due from the cash typed, and refuses what is no amount", async () => {
    show({ kind: "zakat", figures: { stock: 100000, customerDebts: 20000, supplierDebts: 40000 } });
    expect(await screen.findByText("20.00 ر.س")).toBeTruthy();
    const cash = screen.getByRole("textbox", { name: "النقد الذي تملكه (اكتبه)" });
    fireEvent.change(cash, { target: { value: "1000" } });
    // 1000.00 + 800.00 = 1800.00, at 2.5 %.
    expect(await screen.findByText("45.00 ر.س")).toBeTruthy();
    fireEvent.change(cash, { target: { value: "12,5.5" } });
    expect(await screen.findByRole("alert")).toBeTruthy();
  });

  it("says the market tab needs the internet when the cloud cannot be asked", async () => {
    show({ kind: "market", figures: null });
    expect((await screen.findByText(/تحتاج إلى الإنترنت/)).getAttribute("role")).toBe("status");
  });

  it("never shows one tab's figures under another while that one is read", async () => {
    const controller = show({ kind: "market", figures: null });
    await screen.findByText(/تحتاج إلى الإنترنت/);
    vi.mocked(controller.load).mockImplementationOnce(() => new Promise(() => undefined));
    fireEvent.click(screen.getByRole("tab", { name: "الأرباح والخسائر" }));
    expect(await screen.findByText("جارٍ قراءة الأرقام…")).toBeTruthy();
    expect(screen.queryByText(/تحتاج إلى الإنترنت/)).toBeNull();
  });

  it("shows a refused tab's right as text", async () => {
    show({ kind: "denied", missing: "viewProfit" });
    expect((await screen.findByRole("alert")).textContent).not.toBe("");
  });
});
