import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Checkbox, FormGrid, ModalDialog, SelectField } from "@wendrilo/ui";
import { formatQuantity } from "../../i18n/number-format";
import type { FloorTable } from "../../restaurant/repository/tables";
import type { RestaurantMessage } from "../../restaurant/restaurant-controller";
import type { TableOrder } from "../../restaurant/rows";
import { RestaurantMessageLine } from "./restaurant-message";

// Splitting some of an order's dishes onto a free table: the dishes picked, the table chosen.
export function SplitDialog({ order, tables, busy, onSplit, onClose }: {
  order: TableOrder;
  tables: readonly FloorTable[];
  busy: boolean;
  onSplit: (targetTableUid: string, lineIds: readonly string[]) => Promise<RestaurantMessage | null>;
  onClose: () => void;
}) {
  const { t, i18n } = useTranslation();
  const [lines, setLines] = useState<ReadonlySet<string>>(new Set());
  const free = tables.filter((table) => table.uid !== order.tableUid && !table.order);
  const [target, setTarget] = useState(free[0]?.uid ?? "");
  const [message, setMessage] = useState<RestaurantMessage | null>(null);
  const toggle = (id: string) => {
    const next = new Set(lines);
    if (!next.delete(id)) next.add(id);
    setLines(next);
  };
  const split = async () => {
    if (busy || target === "" || lines.size === 0) return;
    const answer = await onSplit(target, [...lines]);
    if (answer?.kind === "done") onClose();
    else setMessage(answer);
  };
  return (
    <ModalDialog title={t("restaurant.splitTitle")} titleId="wn-split-title" onClose={onClose} onConfirm={() => void split()}>
      <RestaurantMessageLine message={message} />
      <fieldset className="wn-split-lines">
        <legend>{t("restaurant.splitWhich")}</legend>
        {order.lines.map((line, index) => (
          <Checkbox
            key={line.id}
            autoFocus={index === 0}
            label={
              <>
                <bdi dir="ltr">{formatQuantity(line.qty, i18n.language)}</bdi> × <bdi>{line.productName}</bdi>
              </>
            }
            aria-label={t("restaurant.pickForSplit", { dish: line.productName })}
            checked={lines.has(line.id)}
            onChange={() => toggle(line.id)}
          />
        ))}
      </fieldset>
      <FormGrid>
        <SelectField label={t("restaurant.splitTo")} value={target} onChange={setTarget}>
          {free.length === 0 ? <option value="">{t("restaurant.noFreeTable")}</option> : null}
          {free.map((table) => (
            <option key={table.uid} value={table.uid}>
              {table.name}
            </option>
          ))}
        </SelectField>
      </FormGrid>
      <Actions>
        <Button type="submit" variant="primary" disabled={busy || target === "" || lines.size === 0}>
          {t("restaurant.split")}
        </Button>
        <Button onClick={onClose}>{t("restaurant.close")}</Button>
      </Actions>
    </ModalDialog>
  );
}
