// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { observableState } from "../../common/observable-state";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import type { RulesController, RulesState } from "../../shop-rules/rules-controller";
import { RulesView } from "./rules-view";

afterEach(cleanup);

const STATE: RulesState = {
  status: "ready",
  rules: [
    { uid: "R1", enabled: true, sentence: "نبّهني عندما يقل مخزون ماء عن 5.", cooldownHours: 24, subjectLabel: "ماء", template: { trigger: "stock_below", subjectType: "product", subjectUid: "P1", threshold: 5 } },
    { uid: "R2", enabled: true, sentence: "", cooldownHours: 24, subjectLabel: "", template: null },
  ],
  alerts: [{ uid: "A1", firedAt: "2024-05-01T10:00:00.000Z", sentence: "نبّهني عندما يقل مخزون ماء عن 5.", subjectLabel: "ماء", numbers: { stock: 4, threshold: 5 } }],
  alertsTotal: 1,
  alertsShown: 50,
  categories: [],
  busy: false,
  message: null,
};

function show(parse: RulesController["parse"] = async () => ({ kind: "offline" })) {
  const state = observableState(STATE);
  const controller = {
    getState: state.get,
    subscribe: state.subscribe,
    dispose: state.dispose,
    refresh: vi.fn(async () => undefined),
    showMoreAlerts: vi.fn(async () => undefined),
    save: vi.fn(async () => ({ kind: "saved" as const })),
    setEnabled: vi.fn(async () => ({ kind: "disabled" as const })),
    remove: vi.fn(async () => ({ kind: "deleted" as const })),
    parse: vi.fn(parse),
  } satisfies RulesController;
  const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
  render(
    <LanguageProvider controller={languages}>
      <RulesView controller={controller} />
    </LanguageProvider>,
  );
  return controller;
}

const button = (name: string) => screen.getAllByRole("button").filter((b) => b.textContent === name);

describe("the rules screen", () => {
  it("lists the rules with their actions, an unreadable one for deletion only, and the alerts with their figures", () => {
    const controller = show();
    expect(button("أوقف")).toHaveLength(1);
    expect(button("احذف")).toHaveLength(2);
    expect(screen.getByText("قاعدة لا يستطيع هذا الجهاز قراءتها")).toBeTruthy();
    expect(screen.getByText("المخزون 4 · الحد 5")).toBeTruthy();
    fireEvent.click(button("أوقف")[0]!);
    expect(controller.setEnabled).toHaveBeenCalledWith("R1", false);
  });

  it("fills the form from a rule to edit it and saves the typed numbers", async () => {
    const controller = show();
    fireEvent.click(button("عدّل")[0]!);
    expect((screen.getByLabelText("المنتج (الباركود أو الاسم)") as HTMLInputElement).value).toBe("ماء");
    fireEvent.change(screen.getByLabelText("العدد"), { target: { value: "7.5" } });
    fireEvent.click(button("احفظ القاعدة")[0]!);
    await vi.waitFor(() =>
      expect(controller.save).toHaveBeenCalledWith({ trigger: "stock_below", subjectType: "product", product: "ماء", threshold: 7.5 }, 24, "R1"),
    );
    // Saved, the editor's dialog closes.
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("says a typed rule needs the internet when offline, and fills the form from the cloud's reading online", async () => {
    show();
    fireEvent.click(button("قاعدة جديدة")[0]!);
    fireEvent.change(screen.getByRole("textbox", { name: "أو اكتب القاعدة" }), { target: { value: "اطلب الماء عند 5" } });
    fireEvent.click(button("اقرأها")[0]!);
    expect(await screen.findByText(/القواعد المكتوبة تقرؤها السحابة/)).toBeTruthy();
    cleanup();
    show(async () => ({ kind: "draft", draft: { trigger: "stock_below", subjectType: "product", product: "الماء", threshold: 5 } }));
    fireEvent.click(button("قاعدة جديدة")[0]!);
    fireEvent.change(screen.getByRole("textbox", { name: "أو اكتب القاعدة" }), { target: { value: "اطلب الماء عند 5" } });
    fireEvent.click(button("اقرأها")[0]!);
    await vi.waitFor(() => expect((screen.getByLabelText("المنتج (الباركود أو الاسم)") as HTMLInputElement).value).toBe("الماء"));
    expect((screen.getByLabelText("العدد") as HTMLInputElement).value).toBe("5");
  });
});
