import { memo, useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "@wendrilo/ui";
import type { CartLine } from "../../sales/cart";
import type { Money } from "../../common/money";
import type { SellingRights } from "../../sales/selling-state";
import { formatNumber } from "../../i18n/number-format";
import { MoneyText } from "../../i18n/shown-text";
import { LineEditor, type LineEdits } from "./line-editor";

interface CartRowProps {
  line: CartLine;
  index: number;
  selected: boolean;
  /** The line's total after discounts and tax, once priced. */
  total: Money | null;
  /** What is on hand when the cart asks for more of the product, else null. */
  shortAt: number | null;
  rights: SellingRights;
  edits: LineEdits;
  onSelect: (lineId: string) => void;
  onAdjust: (lineId: string, direction: 1 | -1) => void;
  onRemove: (lineId: string) => void;
}

// One line of the cart, with its stock warning. A scan adds a line and prices the cart again: only the rows
// whose line, total or warning changed are drawn again, so a long cart costs no more per scan than a short one.
function CartRowView({ line, index, selected, total, shortAt, rights, edits, onSelect, onAdjust, onRemove }: CartRowProps) {
  const { t, i18n } = useTranslation();
  const row = useRef<HTMLTableRowElement>(null);
  // The line just scanned (or walked to) is the selected one: the cashier sees it in the cart's box. Its
  // stock warning comes a moment later and makes it taller, so it is brought into view again then.
  const warned = shortAt !== null;
  useEffect(() => {
    if (selected) row.current?.scrollIntoView?.({ block: "nearest" });
  }, [selected, warned]);
  return (
    <tr ref={row} aria-selected={selected} className={selected ? "wn-selected" : undefined} onClick={() => onSelect(line.id)} data-line={index}>
      <td>
        <bdi>{line.productName}</bdi>
        {shortAt !== null ? (
          <p className="wn-notice">{t("sales.stockShort", { available: formatNumber(shortAt, i18n.language), name: line.productName })}</p>
        ) : null}
        {selected ? <LineEditor line={line} rights={rights} edits={edits} /> : null}
      </td>
      <td>
        <Button aria-label={t("sales.decrease")} onClick={() => onAdjust(line.id, -1)}>
          −
        </Button>
        <bdi dir="ltr" className="wn-qty">
          {formatNumber(line.qty, i18n.language, { maximumFractionDigits: 3 })}
        </bdi>
        <Button aria-label={t("sales.increase")} onClick={() => onAdjust(line.id, 1)}>
          +
        </Button>
      </td>
      <td className="wn-end">
        <MoneyText minor={line.unitPrice.amount} />
      </td>
      <td className="wn-end">{total ? <MoneyText minor={total.amount} /> : null}</td>
      <td>
        <Button variant="quiet" aria-label={t("sales.remove")} onClick={() => onRemove(line.id)}>
          ×
        </Button>
      </td>
    </tr>
  );
}

const sameMoney = (a: Money | null, b: Money | null) => a === b || (a !== null && b !== null && a.amount === b.amount && a.currency === b.currency);

export const CartRow = memo(CartRowView, (before, after) =>
  (Object.keys(after) as (keyof CartRowProps)[]).every((key) =>
    key === "total" ? sameMoney(before.total, after.total) : Object.is(before[key], after[key]),
  ),
);
