// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import type { RosterController, RosterView } from "../../staff/roster/roster-controller";
import { RosterWeek } from "./roster-week";

afterEach(cleanup);

const MEMBERS = [
  { uid: "s-1", name: "أحمد", role: "cashier", active: true, branchUids: [] },
  { uid: "s-2", name: "سارة", role: "cashier", active: true, branchUids: [] },
];
const VIEW: RosterView = {
  roster: { version: 1, branches: { b: [{ staffUid: "s-1", day: "sat", start: "09:00", end: "17:00" }] } },
  members: MEMBERS,
  branches: [{ uid: "b", nameAr: "الرئيسي", nameEn: null, code: "MAIN" }],
};

function week(mayEdit: boolean) {
  const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
  const controller = { load: vi.fn(), saveWeek: vi.fn(async () => ({ ok: true as const })) };
  render(
    <LanguageProvider controller={languages}>
      <RosterWeek view={VIEW} branchUid="b" controller={controller as unknown as RosterController} mayEdit={mayEdit} onSaved={vi.fn()} />
    </LanguageProvider>,
  );
  const shifts = () => [...document.querySelectorAll(".wn-roster-week [data-shift]")].map((shift) => shift.textContent);
  return { controller, shifts };
}

function addShift(fields: Record<string, string>) {
  fireEvent.click(screen.getByRole("button", { name: "إضافة وردية" }));
  const dialog = screen.getByRole("dialog");
  for (const [label, value] of Object.entries(fields)) fireEvent.change(within(dialog).getByLabelText(label), { target: { value } });
  fireEvent.submit(dialog.querySelector("form")!);
}

describe("the roster's week, edited", () => {
  it("adds a shift from its dialog, refuses one without hours, takes one off, and saves the week as shown", async () => {
    const { controller, shifts } = week(true);
    expect(screen.getByRole("button", { name: "حفظ الأسبوع" }).hasAttribute("disabled")).toBe(true);

    addShift({ "الاسم": "s-2", "اليوم": "sun", "يبدأ": "16:00", "ينتهي": "16:00" });
    expect(within(screen.getByRole("dialog")).getByRole("alert").textContent).toBe("الوردية تحتاج يوماً ووقتي بداية ونهاية مختلفين.");
    fireEvent.change(within(screen.getByRole("dialog")).getByLabelText("ينتهي"), { target: { value: "23:00" } });
    // Enter on the person's list confirms, as in the time fields.
    fireEvent.keyDown(within(screen.getByRole("dialog")).getByLabelText("الاسم"), { key: "Enter" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(shifts()).toEqual(["09:00–17:00", "16:00–23:00"]);
    expect(screen.getByText("في هذا الأسبوع تغييرات لم تُحفظ بعد.")).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "حذف أحمد، السبت 09:00–17:00" }));
    expect(shifts()).toEqual(["16:00–23:00"]);
    fireEvent.click(screen.getByRole("button", { name: "حفظ الأسبوع" }));
    await vi.waitFor(() => expect(controller.saveWeek).toHaveBeenCalledWith("b", [{ staffUid: "s-2", day: "sun", start: "16:00", end: "23:00" }]));
  });

  it("only shows the week to someone without the right to change it", () => {
    const { shifts } = week(false);
    expect(shifts()).toEqual(["09:00–17:00"]);
    expect(screen.queryAllByRole("button")).toEqual([]);
  });
});
