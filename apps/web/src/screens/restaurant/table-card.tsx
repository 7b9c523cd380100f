import { useTranslation } from "react-i18next";
import { Badge, Button } from "@wendrilo/ui";
import { MoneyText } from "../../i18n/shown-text";
import { formatNumber } from "../../i18n/number-format";
import type { FloorTable } from "../../restaurant/repository/tables";
import { STATE_TONE, tableState } from "./table-state";

export interface TableCardProps {
  readonly table: FloorTable;
  readonly busy: boolean;
  /** This table's order is the one being moved or merged. */
  readonly picked: boolean;
  readonly onChoose: () => void;
  /** Moving or merging its order; left out for a table with none. */
  readonly onPick?: () => void;
  /** Changing the table; left out without the right. */
  readonly onEdit?: () => void;
}

// One table on the floor: the card itself opens it (or takes the order being moved), with its name, state,
// seats and the open order's size and total; moving and editing below it.
export function TableCard({ table, busy, picked, onChoose, onPick, onEdit }: TableCardProps) {
  const { t, i18n } = useTranslation();
  const state = tableState(table);
  return (
    <div role="listitem" className="wn-table-card" data-shape={table.shape} data-state={state} data-picked={picked || undefined}>
      <Button className="wn-table-tile" data-table={table.name} disabled={busy} onClick={onChoose}>
        <span className="wn-table-name">
          <bdi>{table.name}</bdi>
        </span>
        <Badge tone={STATE_TONE[state]}>{t(`restaurant.state.${state}`)}</Badge>
        <span className="wn-table-seats">{t("restaurant.seats", { seats: formatNumber(table.capacity, i18n.language) })}</span>
        {table.order ? (
          <span className="wn-table-order" data-order-summary="">
            <span>{t("restaurant.dishCount", { dishes: formatNumber(table.order.lineCount, i18n.language) })}</span>
            <MoneyText minor={table.order.total} />
          </span>
        ) : null}
      </Button>
      {onPick || onEdit ? (
        <div className="wn-table-card-actions">
          {onPick ? (
            <Button variant="quiet" disabled={busy} aria-pressed={picked} onClick={onPick} aria-label={t("restaurant.moveOrMerge", { table: table.name })}>
              {t("restaurant.moveOrMergeShort")}
            </Button>
          ) : null}
          {onEdit ? (
            <Button variant="quiet" onClick={onEdit} aria-label={t("restaurant.editTable", { table: table.name })}>
              {t("restaurant.edit")}
            </Button>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
