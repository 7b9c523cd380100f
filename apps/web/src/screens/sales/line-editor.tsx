import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, NumberField } from "@wendrilo/ui";
import type { CartLine } from "../../sales/cart";
import type { Discount } from "../../sales/discount";
import type { Money } from "../../common/money";
import { money } from "../../common/money";
import type { SellingRights } from "../../sales/selling-state";
import { minorFromText } from "./payment-model";
import { percentDiscount } from "./discount-text";

export interface LineEdits {
  setPrice(lineId: string, price: Money): void;
  clearPrice(lineId: string): void;
  setDiscount(lineId: string, discount: Discount): void;
}

// The selected line's typed price and discount, each offered only with its right.
export function LineEditor({ line, rights, edits }: { line: CartLine; rights: SellingRights; edits: LineEdits }) {
  const { t } = useTranslation();
  const [price, setPrice] = useState("");
  const [percent, setPercent] = useState("");
  const currency = line.unitPrice.currency;
  const applyPrice = () => {
    const minor = minorFromText(price);
    if (minor !== null) edits.setPrice(line.id, money(minor, currency));
    setPrice("");
  };
  const applyDiscount = () => {
    const discount = percentDiscount(percent);
    if (discount) edits.setDiscount(line.id, discount);
    setPercent("");
  };
  return (
    <div className="wn-line-editor" onClick={(e) => e.stopPropagation()}>
      {rights.overridePrice ? (
        <div className="wn-line-price">
          <NumberField label={t("sales.typePrice")} value={price} onChange={setPrice} onKeyDown={(e) => e.key === "Enter" && applyPrice()} />
          {line.priceTypedByHand ? (
            <Button variant="quiet" onClick={() => edits.clearPrice(line.id)} aria-label={t("sales.typePrice")}>
              ×
            </Button>
          ) : null}
        </div>
      ) : null}
      {rights.discount ? (
        <NumberField
          label={`${t("sales.lineDiscount")} (${t("sales.percent")})`}
          value={percent}
          onChange={setPercent}
          onKeyDown={(e) => e.key === "Enter" && applyDiscount()}
        />
      ) : null}
    </div>
  );
}
