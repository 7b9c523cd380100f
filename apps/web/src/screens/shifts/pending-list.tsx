import { useTranslation } from "react-i18next";
import { varianceOf } from "../../shifts/close-policy";
import type { ShiftView } from "../../shifts/shift-view";
import { DateTimeText, MoneyText } from "../../i18n/shown-text";

// Closes whose difference was over the shop's limit, each with its reason and the approve action.
export function PendingList({ pending, names, busy, onApprove }: { pending: readonly ShiftView[]; names: ReadonlyMap<string, string>; busy: boolean; onApprove: (uid: string) => void }) {
  const { t } = useTranslation();
  if (pending.length === 0) return null;
  return (
    <section aria-labelledby="wn-shift-pending-title">
      <h2 id="wn-shift-pending-title">{t("shifts.pending.title")}</h2>
      <ul>
        {pending.map((shift) => {
          const variance = varianceOf(shift.closingCash ?? 0, shift.expectedCash ?? 0);
          return (
            <li key={shift.uid} data-shift={shift.uid}>
              {t("shifts.pending.shift", { number: shift.uid.slice(-8) })} · <DateTimeText at={shift.closedAt} /> ·{" "}
              <bdi>{names.get(shift.closedByStaffUid ?? "") ?? shift.closedByStaffUid}</bdi> · {t("shifts.close.variance")}:{" "}
              <MoneyText minor={variance.amount} /> ({t(`shifts.close.status.${variance.status}`)})
              {shift.varianceNote ? <> · <bdi>{shift.varianceNote}</bdi></> : null}{" "}
              <button type="button" className="wn-button" disabled={busy} onClick={() => onApprove(shift.uid)}>
                {t("shifts.pending.approve")}
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
