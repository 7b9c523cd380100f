import { useTranslation } from "react-i18next";
import { Card, Notice } from "@wendrilo/ui";
import { netSales } from "../../shifts/movements";
import type { ShiftFigures } from "../../shifts/shifts-controller";
import type { ShiftView } from "../../shifts/shift-view";
import { formatMinor } from "../../i18n/number-format";
import { Figure } from "./amount";
import { DateTimeText } from "../../i18n/shown-text";
import { staffLabel } from "../../app/staff-label";

const MOVEMENTS = ["openingCash", "cashSales", "cashReceipts", "changeGiven", "cashRefunds", "cashExpenses", "cashPayouts"] as const;

// The open shifts of this till: the warning when there are several, and the current one's live figures.
export function CurrentShift({ open, current, names }: { open: readonly ShiftView[]; current: ShiftFigures; names: ReadonlyMap<string, string> }) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const { shift, snapshot } = current;
  const { movements, totals } = snapshot;
  return (
    <Card title={t("shifts.current.title")}>
      {open.length > 1 ? (
        <Notice tone="warning">
          <p>{t("shifts.duplicates", { count: open.length })}</p>
          <ul>
            {open.map((s, index) => (
              <li key={s.uid}>
                <DateTimeText at={s.openedAt} /> · <bdi>{staffLabel(t, names, s.staffUid)}</bdi>
                {index === 0 ? <strong> — {t("shifts.closesFirst")}</strong> : null}
              </li>
            ))}
          </ul>
        </Notice>
      ) : null}
      <p>
        {t("shifts.current.openedAt")}: <DateTimeText at={shift.openedAt} /> · {t("shifts.current.openedBy")}:{" "}
        <bdi>{staffLabel(t, names, shift.staffUid)}</bdi>
      </p>
      <h3>{t("shifts.movements.title")}</h3>
      <dl className="wn-figures">
        {MOVEMENTS.map((key) => (
          <Figure key={key} name={key} label={t(`shifts.movements.${key}`)} minor={movements[key]} />
        ))}
        <Figure name="expected" label={t("shifts.movements.expected")} minor={snapshot.expected} />
      </dl>
      <h3>{t("shifts.totals.title")}</h3>
      <dl className="wn-figures">
        <Figure name="salesTotal" label={t("shifts.totals.salesTotal")} minor={totals.salesTotal} />
        <Figure name="invoiceCount" label={t("shifts.totals.invoiceCount")} count={totals.invoiceCount} />
        <Figure name="returnsTotal" label={t("shifts.totals.returnsTotal")} minor={totals.returnsTotal} />
        <Figure name="netSales" label={t("shifts.totals.netSales")} minor={netSales(totals)} />
        <Figure name="expensesTotal" label={t("shifts.totals.expensesTotal")} minor={totals.expensesTotal} />
      </dl>
      {snapshot.donations.length > 0 ? (
        <>
          <h3>{t("shifts.donations.title")}</h3>
          <ul>
            {snapshot.donations.map((d) => (
              <li key={d.currency}>
                {t("shifts.donations.row", { currency: d.currency, cash: formatMinor(d.cash, language), other: formatMinor(d.other, language) })}
              </li>
            ))}
          </ul>
        </>
      ) : null}
      {snapshot.heldOrders > 0 ? <Notice tone="warning">{t("shifts.heldCarts", { count: snapshot.heldOrders })}</Notice> : null}
    </Card>
  );
}
