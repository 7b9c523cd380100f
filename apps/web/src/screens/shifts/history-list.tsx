import { useTranslation } from "react-i18next";
import { approvalState, type ClosePolicy } from "../../shifts/close-policy";
import type { ShiftHistory } from "../../shifts/shifts-repository";
import { DateTimeText, MoneyText, NumberText } from "../../i18n/shown-text";
import { staffLabel } from "../../app/staff-label";

interface HistoryListProps {
  history: ShiftHistory;
  policy: ClosePolicy;
  names: ReadonlyMap<string, string>;
  busy: boolean;
  onPrint: (shiftUid: string) => void;
}

// The shop's shifts newest first; open ones with their live sales, closed ones with their count and report.
export function HistoryList({ history, policy, names, busy, onPrint }: HistoryListProps) {
  const { t } = useTranslation();
  const money = (minor: number | null) => (minor === null ? null : <MoneyText minor={minor} />);
  return (
    <section aria-labelledby="wn-shift-history-title">
      <h2 id="wn-shift-history-title">{t("shifts.history.title")}</h2>
      {history.ownOnly ? <p role="note">{t("shifts.history.ownOnly")}</p> : null}
      {history.shifts.length === 0 ? (
        <p>{t("shifts.history.empty")}</p>
      ) : (
        <table>
          <thead>
            <tr>
              <th scope="col">{t("shifts.history.openedAt")}</th>
              <th scope="col">{t("shifts.history.staff")}</th>
              <th scope="col">{t("shifts.history.status")}</th>
              <th scope="col">{t("shifts.history.sales")}</th>
              <th scope="col">{t("shifts.history.invoices")}</th>
              <th scope="col">{t("shifts.history.expected")}</th>
              <th scope="col">{t("shifts.history.counted")}</th>
              <th scope="col" />
            </tr>
          </thead>
          <tbody>
            {history.shifts.map((shift) => {
              const approval = approvalState(shift, policy);
              return (
                <tr key={shift.uid} data-shift={shift.uid}>
                  <td><DateTimeText at={shift.openedAt} /></td>
                  <td><bdi>{staffLabel(t, names, shift.staffUid)}</bdi></td>
                  <td>
                    {t(`shifts.history.states.${shift.status}`)}
                    {approval === "not_required" ? null : ` · ${t(`shifts.history.approval.${approval}`)}`}
                  </td>
                  <td>{money(shift.totalSales)}</td>
                  <td><NumberText value={shift.totalInvoices} /></td>
                  <td>{money(shift.expectedCash)}</td>
                  <td>{money(shift.closingCash)}</td>
                  <td>
                    {shift.status === "closed" ? (
                      <button type="button" className="wn-button" disabled={busy} onClick={() => onPrint(shift.uid)}>
                        {t("shifts.history.print")}
                      </button>
                    ) : null}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </section>
  );
}
