// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import type { RosterEntry } from "../../staff/roster/roster-document";
import { RosterSetup } from "./roster-setup-view";

afterEach(cleanup);

const MEMBERS = [
  { uid: "s-1", name: "أحمد", role: "cashier", active: true, branchUids: [] },
  { uid: "s-2", name: "سارة", role: "cashier", active: true, branchUids: [] },
];

describe("the roster setup, answered by keyboard", () => {
  it("asks the three questions one at a time, says when an answer is not understood, and saves the reviewed week", async () => {
    const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
    const save = vi.fn(async (_entries: readonly RosterEntry[]) => ({ ok: true as const }));
    const saved = vi.fn();
    render(
      <LanguageProvider controller={languages}>
        <RosterSetup members={MEMBERS} save={save} onSaved={saved} />
      </LanguageProvider>,
    );
    const answer = (label: string, text: string) => {
      const field = screen.getByLabelText(label);
      fireEvent.change(field, { target: { value: text } });
      fireEvent.submit(field.closest("form")!);
    };
    answer("ما أيام وساعات عمل المتجر؟", "9-23");
    expect(screen.getByRole("status").textContent).toContain("اذكر الأيام");
    answer("ما أيام وساعات عمل المتجر؟", "السبت إلى الخميس 9-23");
    answer("كم وردية في اليوم، ومتى تتبدّل؟", "ورديتين تتبدّل الساعة 16");
    answer("من يعمل في كل وردية؟", "أحمد، سارة");
    expect(screen.getByText("الأسبوع من إجاباتك")).toBeTruthy();
    expect(screen.getAllByText("09:00–16:00")).toHaveLength(6);
    fireEvent.click(screen.getByRole("button", { name: "حفظ هذا الأسبوع" }));
    await vi.waitFor(() => expect(saved).toHaveBeenCalled());
    expect(save.mock.calls[0]![0]).toHaveLength(12);
    // No microphone button: this web view offers no speech recognition.
    expect(screen.queryByRole("button", { name: "قل الإجابة" })).toBeNull();
  });

  it("shows how the hours were read before the next question, so a misread is caught", () => {
    const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
    render(
      <LanguageProvider controller={languages}>
        <RosterSetup members={MEMBERS} save={vi.fn()} onSaved={vi.fn()} />
      </LanguageProvider>,
    );
    const field = screen.getByLabelText("ما أيام وساعات عمل المتجر؟");
    fireEvent.change(field, { target: { value: "السبت والأحد 9 الصبح … 11 بالليل" } });
    fireEvent.submit(field.closest("form")!);
    expect(screen.getByRole("list", { name: "ما فُهم من إجاباتك" }).textContent).toBe("مفتوح السبت والأحد، من 09:00 إلى 23:00");
  });
});
