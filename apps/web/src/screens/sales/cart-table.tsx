import { useTranslation } from "react-i18next";
import type { Cart } from "../../sales/cart";
import type { LineTotals } from "../../sales/totals";
import type { SellingRights } from "../../sales/selling-state";
import { formatNumber } from "../../i18n/number-format";
import { MoneyText } from "./money-text";
import { LineEditor, type LineEdits } from "./line-editor";

interface CartTableProps {
  cart: Cart;
  lineTotals: readonly LineTotals[];
  rights: SellingRights;
  edits: LineEdits;
  onSelect: (lineId: string) => void;
  onAdjust: (lineId: string, direction: 1 | -1) => void;
  onRemove: (lineId: string) => void;
}

export function CartTable({ cart, lineTotals, rights, edits, onSelect, onAdjust, onRemove }: CartTableProps) {
  const { t, i18n } = useTranslation();
  if (cart.lines.length === 0) return <p className="wn-muted">{t("sales.empty")}</p>;
  return (
    <table className="wn-cart" aria-label={t("sales.cart")}>
      <thead>
        <tr>
          <th scope="col">{t("sales.product")}</th>
          <th scope="col">{t("sales.qty")}</th>
          <th scope="col">{t("sales.price")}</th>
          <th scope="col">{t("sales.lineTotal")}</th>
          <th scope="col" />
        </tr>
      </thead>
      <tbody>
        {cart.lines.map((line, index) => {
          const selected = line.id === cart.selectedLineId;
          return (
            <tr key={line.id} aria-selected={selected} className={selected ? "wn-selected" : undefined} onClick={() => onSelect(line.id)} data-line={index}>
              <td>
                <bdi>{line.productName}</bdi>
                {selected ? <LineEditor line={line} rights={rights} edits={edits} /> : null}
              </td>
              <td>
                <button type="button" className="wn-button" aria-label={t("sales.decrease")} onClick={() => onAdjust(line.id, -1)}>
                  −
                </button>
                <bdi dir="ltr" className="wn-qty">
                  {formatNumber(line.qty, i18n.language, { maximumFractionDigits: 3 })}
                </bdi>
                <button type="button" className="wn-button" aria-label={t("sales.increase")} onClick={() => onAdjust(line.id, 1)}>
                  +
                </button>
              </td>
              <td>
                <MoneyText value={line.unitPrice} language={i18n.language} />
              </td>
              <td>{lineTotals[index] ? <MoneyText value={lineTotals[index].total} language={i18n.language} /> : null}</td>
              <td>
                <button type="button" className="wn-button" aria-label={t("sales.remove")} onClick={() => onRemove(line.id)}>
                  ×
                </button>
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
