// Settings → payroll: each staff member's pay terms, advances and salary payments, and what is still
// owed this cycle; a cash payment also leaves the drawer as an expense of the open shift.
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import type { StaffMemberRow } from "../../staff/members/staff-members";
import { PAY_CYCLES, PAY_EVENT_KINDS, type PayCycle, type PayEventKind } from "../../staff/payroll/pay-cycle";
import type { PayResult } from "../../staff/payroll/payroll";
import { minorFromText } from "../sales/payment-model";
import { useLoad } from "./use-load";
import { failureText } from "../../app/denied-text";
import { DateInput } from "@wendrilo/ui";
import { useDayFormat } from "../../i18n/use-day-format";
import { MoneyText } from "../../i18n/shown-text";

export interface PayrollLine {
  readonly member: StaffMemberRow;
  /** Still owed this cycle in minor units; null without pay terms. */
  readonly owed: number | null;
}

export interface PayrollModel {
  readonly currency: string;
  load(): Promise<PayrollLine[]>;
  setTerms(staffUid: string, terms: { salaryMinor: number; cycle: PayCycle; effectiveFrom: string }): Promise<PayResult>;
  pay(payment: { staffUid: string; kind: PayEventKind; amountMinor: number; cash: boolean; expenseTitle: string }): Promise<PayResult>;
  today(): string;
}

export function PayrollSection({ model }: { model: PayrollModel }) {
  const { t } = useTranslation();
  const dayFormat = useDayFormat();
  const id = useId();
  const [loaded, reload] = useLoad(model.load);
  const [chosen, setChosen] = useState<string>("");
  const [salary, setSalary] = useState("");
  const [cycle, setCycle] = useState<PayCycle>("monthly");
  const [from, setFrom] = useState(() => model.today());
  const [kind, setKind] = useState<PayEventKind>("advance");
  const [amount, setAmount] = useState("");
  const [cash, setCash] = useState(true);
  const [status, setStatus] = useState("");
  if (loaded.state === "loading") return <p role="status">{t("settings.loading")}</p>;
  if (loaded.state === "failed") return <p role="alert">{t("settings.loadFailed")}</p>;
  const lines = loaded.value;
  const member = lines.find((line) => line.member.uid === chosen)?.member ?? null;
  const field = (name: string) => `${id}-${name}`;
  const done = (result: PayResult) => {
    setStatus(t(result.ok ? "settings.payroll.saved" : `settings.payroll.refused.${result.reason}`));
    if (result.ok) reload();
  };
  const failed = (error: unknown) => setStatus(failureText(t, error, "settings.saveFailed"));

  const saveTerms = () => {
    const minor = minorFromText(salary);
    if (member === null || minor === null) return setStatus(t("settings.payroll.refused.amount"));
    model.setTerms(member.uid, { salaryMinor: minor, cycle, effectiveFrom: from }).then(done, failed);
  };
  const pay = () => {
    const minor = minorFromText(amount);
    if (member === null || minor === null) return setStatus(t("settings.payroll.refused.amount"));
    const expenseTitle = t(`settings.payroll.expenseTitle.${kind}`, { name: member.name });
    model.pay({ staffUid: member.uid, kind, amountMinor: minor, cash, expenseTitle }).then(done, failed);
  };

  return (
    <section aria-labelledby={field("title")} className="wn-settings-section">
      <h2 id={field("title")}>{t("settings.sections.payroll")}</h2>
      <table>
        <thead>
          <tr>
            <th scope="col">{t("settings.staff.name")}</th>
            <th scope="col">{t("settings.payroll.owed", { currency: model.currency })}</th>
          </tr>
        </thead>
        <tbody>
          {lines.map((line) => (
            <tr key={line.member.uid} data-staff={line.member.uid}>
              <td>{line.member.name}</td>
              <td>{line.owed === null ? t("settings.payroll.noTerms") : <MoneyText minor={line.owed} />}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="wn-field">
        <label htmlFor={field("member")}>{t("settings.payroll.member")}</label>
        <select id={field("member")} value={chosen} onChange={(e) => setChosen(e.target.value)}>
          <option value="">—</option>
          {lines.map((line) => (
            <option key={line.member.uid} value={line.member.uid}>
              {line.member.name}
            </option>
          ))}
        </select>
      </div>
      {member ? (
        <>
          <form
            className="wn-form"
            aria-label={t("settings.payroll.terms")}
            onSubmit={(event) => {
              event.preventDefault();
              saveTerms();
            }}
          >
            <div className="wn-field">
              <label htmlFor={field("salary")}>{t("settings.payroll.salary")}</label>
              <input id={field("salary")} dir="ltr" inputMode="decimal" value={salary} onChange={(e) => setSalary(e.target.value)} />
            </div>
            <div className="wn-field">
              <label htmlFor={field("cycle")}>{t("settings.payroll.cycle")}</label>
              <select id={field("cycle")} value={cycle} onChange={(e) => setCycle(e.target.value as PayCycle)}>
                {PAY_CYCLES.map((c) => (
                  <option key={c} value={c}>
                    {t(`settings.payroll.cycles.${c}`)}
                  </option>
                ))}
              </select>
            </div>
            <div className="wn-field">
              <label htmlFor={field("from")}>{t("settings.payroll.from")}</label>
              <DateInput format={dayFormat} id={field("from")} value={from} onChange={setFrom} />
            </div>
            <button type="submit" className="wn-button">
              {t("settings.payroll.saveTerms")}
            </button>
          </form>
          <form
            className="wn-form"
            aria-label={t("settings.payroll.payment")}
            onSubmit={(event) => {
              event.preventDefault();
              pay();
            }}
          >
            <div className="wn-field">
              <label htmlFor={field("kind")}>{t("settings.payroll.kind")}</label>
              <select id={field("kind")} value={kind} onChange={(e) => setKind(e.target.value as PayEventKind)}>
                {PAY_EVENT_KINDS.map((k) => (
                  <option key={k} value={k}>
                    {t(`settings.payroll.kinds.${k}`)}
                  </option>
                ))}
              </select>
            </div>
            <div className="wn-field">
              <label htmlFor={field("amount")}>{t("settings.payroll.amount")}</label>
              <input id={field("amount")} dir="ltr" inputMode="decimal" value={amount} onChange={(e) => setAmount(e.target.value)} />
            </div>
            <label>
              <input type="checkbox" checked={cash} onChange={(e) => setCash(e.target.checked)} />
              {t("settings.payroll.cash")}
            </label>
            <button type="submit" className="wn-button wn-primary">
              {t("settings.payroll.pay")}
            </button>
          </form>
        </>
      ) : null}
      <p role="status">{status}</p>
    </section>
  );
}
