// Settings → payroll: each staff member's pay terms, advances and salary payments, and what is still
// owed this cycle; a cash payment also leaves the drawer as an expense of the open shift.
import { useId, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { StaffMemberRow } from "../../staff/members/staff-members";
import { PAY_CYCLES, PAY_EVENT_KINDS, type PayCycle, type PayEventKind } from "../../staff/payroll/pay-cycle";
import type { PayResult } from "../../staff/payroll/payroll";
import { useLoad } from "./use-load";
import { failureText } from "../../app/denied-text";
import { Actions, Button, Checkbox, DataTable, DateField, FormGrid, ModalDialog, MoneyField, Notice, SelectField } from "@wendrilo/ui";
import { language, normaliseLanguage } from "../../i18n/languages";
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
  const { t, i18n } = useTranslation();
  const dayFormat = useDayFormat();
  const locale = language(normaliseLanguage(i18n.language)).numberLocale;
  const id = useId();
  const [loaded, reload] = useLoad(model.load);
  const [chosen, setChosen] = useState<string>("");
  const [salary, setSalary] = useState<number | null>(null);
  const [cycle, setCycle] = useState<PayCycle>("monthly");
  const [from, setFrom] = useState(() => model.today());
  const [kind, setKind] = useState<PayEventKind>("advance");
  const [amount, setAmount] = useState<number | null>(null);
  const [cash, setCash] = useState(true);
  const [status, setStatus] = useState<{ readonly text: string; readonly ok: boolean } | null>(null);
  if (loaded.state === "loading") return <p role="status">{t("settings.loading")}</p>;
  if (loaded.state === "failed") return <p role="alert">{t("settings.loadFailed")}</p>;
  const lines = loaded.value;
  const member = lines.find((line) => line.member.uid === chosen)?.member ?? null;
  const done = (result: PayResult) => {
    setStatus({ text: t(result.ok ? "settings.payroll.saved" : `settings.payroll.refused.${result.reason}`), ok: result.ok });
    if (result.ok) reload();
  };
  const failed = (error: unknown) => setStatus({ text: failureText(t, error, "settings.saveFailed"), ok: false });
  const refuseAmount = () => setStatus({ text: t("settings.payroll.refused.amount"), ok: false });
  const open = (uid: string) => {
    setStatus(null);
    setChosen(uid);
  };

  const saveTerms = () => {
    if (member === null || salary === null || salary <= 0) return refuseAmount();
    model.setTerms(member.uid, { salaryMinor: salary, cycle, effectiveFrom: from }).then(done, failed);
  };
  const pay = () => {
    if (member === null || amount === null || amount <= 0) return refuseAmount();
    const expenseTitle = t(`settings.payroll.expenseTitle.${kind}`, { name: member.name });
    model.pay({ staffUid: member.uid, kind, amountMinor: amount, cash, expenseTitle }).then(done, failed);
  };
  const submitting = (action: () => void) => (event: FormEvent) => {
    event.preventDefault();
    action();
  };

  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section">
      <h2 id={`${id}-title`}>{t("settings.sections.payroll")}</h2>
      <DataTable
        label={t("settings.sections.payroll")}
        columns={[
          { key: "name", header: t("settings.staff.name"), cell: (line) => <bdi>{line.member.name}</bdi> },
          {
            key: "owed",
            header: t("settings.payroll.owed", { currency: model.currency }),
            align: "end",
            cell: (line) => (line.owed === null ? t("settings.payroll.noTerms") : <MoneyText minor={line.owed} />),
          },
        ]}
        rows={lines}
        rowKey={(line) => line.member.uid}
        rowData={(line) => ({ "data-staff": line.member.uid })}
        emptyText={t("settings.payroll.none")}
        rowActions={{
          header: t("settings.payroll.member"),
          cell: (line) => (
            <Button aria-label={t("settings.payroll.openOf", { name: line.member.name })} onClick={() => open(line.member.uid)}>
              {t("settings.payroll.open")}
            </Button>
          ),
        }}
      />
      {member ? (
        <ModalDialog title={member.name} titleId={`${id}-member`} onClose={() => setChosen("")}>
          <form aria-labelledby={`${id}-terms`} onSubmit={submitting(saveTerms)}>
            <h3 id={`${id}-terms`}>{t("settings.payroll.terms")}</h3>
            <FormGrid>
              <MoneyField invalidText={t("app.notAnAmount")} label={t("settings.payroll.salary")} locale={locale} value={salary} onChange={setSalary} autoFocus />
              <SelectField label={t("settings.payroll.cycle")} value={cycle} onChange={(value) => setCycle(value as PayCycle)}>
                {PAY_CYCLES.map((c) => (
                  <option key={c} value={c}>
                    {t(`settings.payroll.cycles.${c}`)}
                  </option>
                ))}
              </SelectField>
              <DateField label={t("settings.payroll.from")} format={dayFormat} value={from} onChange={setFrom} />
            </FormGrid>
            <Actions>
              <Button type="submit">{t("settings.payroll.saveTerms")}</Button>
            </Actions>
          </form>
          <form aria-labelledby={`${id}-payment`} onSubmit={submitting(pay)}>
            <h3 id={`${id}-payment`}>{t("settings.payroll.payment")}</h3>
            <FormGrid>
              <SelectField label={t("settings.payroll.kind")} value={kind} onChange={(value) => setKind(value as PayEventKind)}>
                {PAY_EVENT_KINDS.map((k) => (
                  <option key={k} value={k}>
                    {t(`settings.payroll.kinds.${k}`)}
                  </option>
                ))}
              </SelectField>
              <MoneyField invalidText={t("app.notAnAmount")} label={t("settings.payroll.amount")} locale={locale} value={amount} onChange={setAmount} />
              <Checkbox label={t("settings.payroll.cash")} className="wn-wide" checked={cash} onChange={setCash} />
            </FormGrid>
            <Actions>
              <Button type="submit" variant="primary">
                {t("settings.payroll.pay")}
              </Button>
              <Button onClick={() => setChosen("")}>{t("settings.cancel")}</Button>
            </Actions>
          </form>
          {status ? <Notice tone={status.ok ? "success" : "error"}>{status.text}</Notice> : null}
        </ModalDialog>
      ) : null}
    </section>
  );
}
