import { useState } from "react";
import { useTranslation } from "react-i18next";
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
            <button type="button" aria-pressed={o.uid === state.selected} onClick={() => controller.select(o.uid)}>
              {tableName(o.tableUid)} — {money(o.total)}
            </button>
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
                <th>{t("restaurant.amount")}</th>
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
                  <td>{money(line.amount)}</td>
                  <td>
                    {line.kitchenSentAt && t("restaurant.sent")} {line.kitchenReadyAt && t("restaurant.ready")}{" "}
                    {line.atRegisterQty > 0 && t("restaurant.atTill", { qty: line.atRegisterQty })}
                  </td>
                  <td>
                    <button type="button" onClick={() => void controller.removeLine(line.id)} aria-label={t("restaurant.removeOf", { dish: line.productName })}>
                      {t("restaurant.remove")}
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
          <p>{t("restaurant.total", { total: money(order.total) })}</p>
          <DishPicker controller={controller} />
          <div className="wn-order-actions">
            <button type="button" disabled={state.busy} onClick={() => void controller.sendToKitchen("send")}>
              {t("restaurant.sendToKitchen")}
            </button>
            <button type="button" disabled={state.busy} onClick={() => void controller.sendToKitchen("reprint")}>
              {t("restaurant.reprint")}
            </button>
            <button type="button" disabled={state.busy} onClick={() => void controller.sendToTill(tableName(order.tableUid))}>
              {t("restaurant.sendToTill")}
            </button>
            <button type="button" disabled={state.busy} onClick={() => void controller.releaseAll()}>
              {t("restaurant.release")}
            </button>
          </div>
          <div>
            <label>
              {t("restaurant.splitTo")}
              <select value={splitTarget} onChange={(e) => setSplitTarget(e.target.value)}>
                <option value="">—</option>
                {state.tables
                  .filter((table) => table.uid !== order.tableUid && !table.order)
                  .map((table) => (
                    <option key={table.uid} value={table.uid}>
                      {table.name}
                    </option>
                  ))}
              </select>
            </label>
            <button
              type="button"
              disabled={state.busy || splitTarget === "" || splitLines.size === 0}
              onClick={() => void controller.split(order.uid, splitTarget, [...splitLines]).then(() => setSplitLines(new Set()))}
            >
              {t("restaurant.split")}
            </button>
          </div>
          <div>
            <label>
              {t("restaurant.cancelReason")}
              <input value={reason} onChange={(e) => setReason(e.target.value)} />
            </label>
            <button type="button" disabled={state.busy} onClick={() => void controller.cancel(reason)}>
              {t("restaurant.cancelOrder")}
            </button>
          </div>
        </article>
      )}
    </section>
  );
}
