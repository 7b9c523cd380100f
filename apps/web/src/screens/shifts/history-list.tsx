import { useTranslation } from "react-i18next";
import { Button, Card, DataTable, ListMore, Notice } from "@wendrilo/ui";
import { listMoreTexts } from "../../app/list-more-texts";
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
  onMore: () => void;
}

// The shop's shifts newest first; open ones with their live sales, closed ones with their count and report.
export function HistoryList({ history, policy, names, busy, onPrint, onMore }: HistoryListProps) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const money = (minor: number | null) => (minor === null ? null : <MoneyText minor={minor} />);
  return (
    <Card title={t("shifts.history.title")}>
      {history.ownOnly ? <Notice>{t("shifts.history.ownOnly")}</Notice> : null}
      <DataTable
        label={t("shifts.history.title")}
        columns={[
          { key: "openedAt", header: t("shifts.history.openedAt"), cell: (shift) => <DateTimeText at={shift.openedAt} /> },
          { key: "staff", header: t("shifts.history.staff"), cell: (shift) => <bdi>{staffLabel(t, names, shift.staffUid)}</bdi> },
          {
            key: "status",
            header: t("shifts.history.status"),
            cell: (shift) => {
              const approval = approvalState(shift, policy);
              return (
                <>
                  {t(`shifts.history.states.${shift.status}`)}
                  {approval === "not_required" ? null : ` · ${t(`shifts.history.approval.${approval}`)}`}
                </>
              );
            },
          },
          { key: "sales", header: t("shifts.history.sales"), cell: (shift) => money(shift.totalSales), align: "end" },
          { key: "invoices", header: t("shifts.history.invoices"), cell: (shift) => <NumberText value={shift.totalInvoices} />, align: "end" },
          { key: "expected", header: t("shifts.history.expected"), cell: (shift) => money(shift.expectedCash), align: "end" },
          { key: "counted", header: t("shifts.history.counted"), cell: (shift) => money(shift.closingCash), align: "end" },
        ]}
        rows={history.shifts}
        rowKey={(shift) => shift.uid}
        rowData={(shift) => ({ "data-shift": shift.uid })}
        emptyText={t("shifts.history.empty")}
        rowActions={{
          header: t("shifts.history.print"),
          cell: (shift) =>
            shift.status === "closed" ? (
              <Button disabled={busy} onClick={() => onPrint(shift.uid)}>
                {t("shifts.history.print")}
              </Button>
            ) : null,
        }}
      />
      {history.total > 0 ? <ListMore {...listMoreTexts(t, language, history.shifts.length, history.total)} busy={busy} onMore={onMore} /> : null}
    </Card>
  );
}
