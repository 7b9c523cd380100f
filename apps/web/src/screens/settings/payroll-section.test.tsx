// @vitest-environment happy-dom
// A staff member's pay opens in a dialog from their row: amounts are sent in minor units as typed in the
// language's figures, and an amount that is no amount is refused before anything is sent.
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import i18next from "i18next";
import { I18nextProvider, initReactI18next } from "react-i18next";
import { afterEach, describe, expect, it } from "vitest";
import ar from "../../i18n/bundles/ar/settings.json";
import en from "../../i18n/bundles/en/settings.json";
import type { StaffMemberRow } from "../../staff/members/staff-members";
import { PayrollSection, type PayrollModel } from "./payroll-section";

afterEach(cleanup);

const AMAL = { uid: "s-1", name: "Amal", role: "cashier", active: true, branchUids: [] } as unknown as StaffMemberRow;

async function show(lng: "ar" | "en") {
  const i18n = i18next.createInstance();
  await i18n.use(initReactI18next).init({ lng, resources: { ar: { translation: ar }, en: { translation: en } }, interpolation: { escapeValue: false } });
  const sent: unknown[] = [];
  const model: PayrollModel = {
    currency: "SAR",
    load: async () => [{ member: AMAL, owed: null }],
    setTerms: async (staffUid, terms) => {
      sent.push(["terms", staffUid, terms]);
      return { ok: true };
    },
    pay: async (payment) => {
      sent.push(["pay", payment]);
      return { ok: true };
    },
    today: () => "2026-03-01",
  };
  render(
    <I18nextProvider i18n={i18n}>
      <PayrollSection model={model} />
    </I18nextProvider>,
  );
  fireEvent.click(await screen.findByRole("button", { name: i18n.t("settings.payroll.openOf", { name: "Amal" }) }));
  return { sent, dialog: within(screen.getByRole("dialog")), t: i18n.t.bind(i18n) };
}

describe("the payroll section", () => {
  it.each([
    ["en", "1,500.50", 150050],
    ["ar", "١٥٠٠٫٥٠", 150050],
  ] as const)("in %s sends the salary %s as %i minor units", async (lng, typed, minor) => {
    const { sent, dialog, t } = await show(lng);
    fireEvent.change(dialog.getByLabelText(t("settings.payroll.salary")), { target: { value: typed } });
    fireEvent.click(dialog.getByRole("button", { name: t("settings.payroll.saveTerms") }));
    await waitFor(() => expect(sent).toEqual([["terms", "s-1", { salaryMinor: minor, cycle: "monthly", effectiveFrom: "2026-03-01" }]]));
    await dialog.findByText(t("settings.payroll.saved"));
  });

  // A text that is no amount is the field's to refuse; an amount that is none to pay, the section's.
  it.each([
    ["", "settings.payroll.refused.amount"],
    ["0", "settings.payroll.refused.amount"],
    ["abc", "app.notAnAmount"],
    ["-5", "app.notAnAmount"],
  ])("refuses the payment %j without sending it", async (typed, refusal) => {
    const { sent, dialog, t } = await show("en");
    fireEvent.change(dialog.getByLabelText(t("settings.payroll.amount")), { target: { value: typed } });
    fireEvent.click(dialog.getByRole("button", { name: t("settings.payroll.pay") }));
    await dialog.findByText(t(refusal));
    expect(sent).toEqual([]);
  });
});
