import { useTranslation } from "react-i18next";
import type { Cart } from "../../sales/cart";
import type { LineTotals } from "../../sales/totals";
import type { SellingRights } from "../../sales/selling-state";
import type { StockShortfall } from "../../sales/stock-warnings";
import { CartRow } from "./cart-row";
import type { LineEdits } from "./line-editor";

interface CartTableProps {
  cart: Cart;
  lineTotals: readonly LineTotals[];
  rights: SellingRights;
  /** Products asked for beyond what is on hand: their lines say so. */
  shortfalls: readonly StockShortfall[];
  edits: LineEdits;
  onSelect: (lineId: string) => void;
  onAdjust: (lineId: string, direction: 1 | -1) => void;
  onRemove: (lineId: string) => void;
}

export function CartTable({ cart, lineTotals, rights, shortfalls, edits, onSelect, onAdjust, onRemove }: CartTableProps) {
  const { t } = useTranslation();
  const onHand = new Map(shortfalls.map((s) => [s.productUid, s.onHand]));
  if (cart.lines.length === 0) return <p className="wn-muted">{t("sales.empty")}</p>;
  return (
    <div className="wn-cart-box">
      <table className="wn-cart" aria-label={t("sales.cart")}>
        <thead>
          <tr>
            <th scope="col">{t("sales.product")}</th>
            <th scope="col">{t("sales.qty")}</th>
            <th scope="col" className="wn-end">
              {t("sales.price")}
            </th>
            <th scope="col" className="wn-end">
              {t("sales.lineTotal")}
            </th>
            <th scope="col" />
          </tr>
        </thead>
        <tbody>
          {cart.lines.map((line, index) => (
            <CartRow
              key={line.id}
              line={line}
              index={index}
              selected={line.id === cart.selectedLineId}
              total={lineTotals[index]?.total ?? null}
              shortAt={line.productUid === null ? null : (onHand.get(line.productUid) ?? null)}
              rights={rights}
              edits={edits}
              onSelect={onSelect}
              onAdjust={onAdjust}
              onRemove={onRemove}
            />
          ))}
        </tbody>
      </table>
    </div>
  );
}
