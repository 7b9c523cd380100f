import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, FormGrid, SelectField, TextField } from "@wendrilo/ui";
import { formatMinor } from "../../i18n/number-format";
import type { RestaurantController, RestaurantState } from "../../restaurant/restaurant-controller";
import { DishPicker } from "./dish-picker";

// The open orders and the one being worked on: its lines, the kitchen, the till, splitting and cancelling.
export function OrderPanel({ controller, state }: { controller: RestaurantController; state: RestaurantState }) {
  const { t, i18n } = useTranslation();
  const [reason, setReason] = useState("");
  const [splitLines, setSplitLines] = useState<Set<string>>(new Set());
  const [splitTarget, setSplitTarget] = useState("");
  const order = state.orders.find((o) => o.uid === state.selected) ?? null;
  const tableName = (uid: string) => state.tables.find((table) => table.uid === uid)?.name ?? "";
  const money = (minor: number) => formatMinor(minor, i18n.language);

  return (
    <section aria-label={t("restaurant.tabs.orders")} className="wn-order-panel">
      <ul aria-label={t("restaurant.openOrders")}>
        {state.orders.map((o) => (
          <li key={o.uid}>
            <Button variant={o.uid === state.selected ? "primary" : "secondary"} aria-pressed={o.uid === state.selected} onClick={() => controller.select(o.uid)}>
              <bdi>{tableName(o.tableUid)}</bdi> — <bdi dir="ltr">{money(o.total)}</bdi>
            </Button>
          </li>
        ))}
      </ul>
      {order && (
        <article aria-label={t("restaurant.orderOf", { table: tableName(order.tableUid) })}>
          <h2>{t("restaurant.orderOf", { table: tableName(order.tableUid) })}</h2>
          <table>
            <thead>
              <tr>
                <th>{t("restaurant.dish")}</th>
                <th>{t("restaurant.qty")}</th>
                <th className="wn-end">{t("restaurant.amount")}</th>
                <th>{t("restaurant.marks")}</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {order.lines.map((line) => (
                <tr key={line.id}>
                  <td>
                    <label>
                      <input
                        type="checkbox"
                        aria-label={t("restaurant.pickForSplit", { dish: line.productName })}
                        checked={splitLines.has(line.id)}
                        onChange={() => {
                          const next = new Set(splitLines);
                          if (!next.delete(line.id)) next.add(line.id);
                          setSplitLines(next);
                        }}
                      />
                      {line.productName}
                    </label>
                    {line.modifiers.length > 0 && <div>{line.modifiers.map((m) => m.nameAr).join(" + ")}</div>}
                    {line.notes && <div>{line.notes}</div>}
                  </td>
                  <td>
                    <input
                      inputMode="decimal"
                      aria-label={t("restaurant.qtyOf", { dish: line.productName })}
                      defaultValue={String(line.qty)}
                      onBlur={(e) => Number(e.target.value) !== line.qty && void controller.setQuantity(line.id, Number(e.target.value))}
                    />
                  </td>
                  <td className="wn-end">
                    <bdi dir="ltr">{money(line.amount)}</bdi>
                  </td>
                  <td>
                    {line.kitchenSentAt && t("restaurant.sent")} {line.kitchenReadyAt && t("restaurant.ready")}{" "}
                    {line.atRegisterQty > 0 && t("restaurant.atTill", { qty: line.atRegisterQty })}
                  </td>
                  <td>
                    <Button variant="quiet" onClick={() => void controller.removeLine(line.id)} aria-label={t("restaurant.removeOf", { dish: line.productName })}>
                      {t("restaurant.remove")}
                    </Button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
          <p className="wn-order-total">{t("restaurant.total", { total: money(order.total) })}</p>
          <DishPicker controller={controller} />
          <Actions className="wn-order-actions">
            <Button variant="primary" disabled={state.busy} onClick={() => void controller.sendToKitchen("send")}>
              {t("restaurant.sendToKitchen")}
            </Button>
            <Button disabled={state.busy} onClick={() => void controller.sendToKitchen("reprint")}>
              {t("restaurant.reprint")}
            </Button>
            <Button disabled={state.busy} onClick={() => void controller.sendToTill(tableName(order.tableUid))}>
              {t("restaurant.sendToTill")}
            </Button>
            <Button disabled={state.busy} onClick={() => void controller.releaseAll()}>
              {t("restaurant.release")}
            </Button>
          </Actions>
          <FormGrid>
            <SelectField label={t("restaurant.splitTo")} value={splitTarget} onChange={setSplitTarget}>
              <option value="">—</option>
              {state.tables
                .filter((table) => table.uid !== order.tableUid && !table.order)
                .map((table) => (
                  <option key={table.uid} value={table.uid}>
                    {table.name}
                  </option>
                ))}
            </SelectField>
            <Actions>
              <Button
                disabled={state.busy || splitTarget === "" || splitLines.size === 0}
                onClick={() => void controller.split(order.uid, splitTarget, [...splitLines]).then(() => setSplitLines(new Set()))}
              >
                {t("restaurant.split")}
              </Button>
            </Actions>
            <TextField label={t("restaurant.cancelReason")} value={reason} onChange={setReason} />
            <Actions>
              <Button variant="danger" disabled={state.busy} onClick={() => void controller.cancel(reason)}>
                {t("restaurant.cancelOrder")}
              </Button>
            </Actions>
          </FormGrid>
        </article>
      )}
    </section>
  );
}
