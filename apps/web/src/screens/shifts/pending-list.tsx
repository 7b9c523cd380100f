import { useTranslation } from "react-i18next";
import { Button, Card, DataTable } from "@wendrilo/ui";
import { varianceOf } from "../../shifts/close-policy";
import type { ShiftView } from "../../shifts/shift-view";
import { staffLabel } from "../../app/staff-label";
import { DateTimeText, MoneyText } from "../../i18n/shown-text";

// Closes whose difference was over the shop's limit, each with its reason and the approve action.
export function PendingList({ pending, names, busy, onApprove }: { pending: readonly ShiftView[]; names: ReadonlyMap<string, string>; busy: boolean; onApprove: (uid: string) => void }) {
  const { t } = useTranslation();
  if (pending.length === 0) return null;
  return (
    <Card title={t("shifts.pending.title")}>
      <DataTable
        label={t("shifts.pending.title")}
        columns={[
          { key: "shift", header: t("shifts.pending.shiftHeader"), cell: (shift) => t("shifts.pending.shift", { number: shift.uid.slice(-8) }) },
          { key: "closedAt", header: t("shifts.pending.closedAt"), cell: (shift) => <DateTimeText at={shift.closedAt} /> },
          { key: "staff", header: t("shifts.history.staff"), cell: (shift) => <bdi>{shift.closedByStaffUid ? staffLabel(t, names, shift.closedByStaffUid) : ""}</bdi> },
          {
            key: "variance",
            header: t("shifts.close.variance"),
            align: "end",
            cell: (shift) => {
              const variance = varianceOf(shift.closingCash ?? 0, shift.expectedCash ?? 0);
              return (
                <>
                  <MoneyText minor={variance.amount} /> ({t(`shifts.close.status.${variance.status}`)})
                </>
              );
            },
          },
          { key: "note", header: t("shifts.pending.note"), cell: (shift) => (shift.varianceNote ? <bdi>{shift.varianceNote}</bdi> : null) },
        ]}
        rows={pending}
        rowKey={(shift) => shift.uid}
        rowData={(shift) => ({ "data-shift": shift.uid })}
        emptyText=""
        rowActions={{
          header: t("shifts.pending.approve"),
          cell: (shift) => (
            <Button variant="primary" disabled={busy} onClick={() => onApprove(shift.uid)}>
              {t("shifts.pending.approve")}
            </Button>
          ),
        }}
      />
    </Card>
  );
}
