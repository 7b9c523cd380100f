import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Checkbox, NumberField, SelectField, TextField } from "@wendrilo/ui";
import type { CartCustomer } from "../../sales/cart";
import type { SellingSession } from "../../sales/use-cart";
import { redrawnOnChangeOf } from "./session-panel";
import type { PriceTier } from "../../sales/units";
import { formatNumber } from "../../i18n/number-format";
import { useShop } from "../../app/shop/shop-context";
import { findCustomers } from "./customer-search";
import { percentDiscount } from "./discount-text";

const TIERS: readonly PriceTier[] = ["retail", "wholesale", "half_wholesale"];

// The sale's own settings: price tier, customer and loyalty, coupon, and a discount on the whole sale.
function SaleControlsView<S>({ session }: { session: SellingSession<S> }) {
  const { t, i18n } = useTranslation();
  const { handle, tenantId } = useShop();
  const { controller, cart, couponCode, pointsHeld, rights } = session;
  const [customerText, setCustomerText] = useState("");
  const [customers, setCustomers] = useState<CartCustomer[]>([]);
  const [discountText, setDiscountText] = useState("");

  const lookUp = (text: string) => {
    setCustomerText(text);
    findCustomers(handle.driver, tenantId, text).then(setCustomers, () => setCustomers([]));
  };
  const choose = (customer: CartCustomer | null) => {
    controller.selectCustomer(customer);
    setCustomers([]);
    setCustomerText("");
  };

  return (
    <div className="wn-sale-controls">
      <SelectField label={t("sales.tier")} value={cart.tier} onChange={(tier) => controller.setTier(tier as PriceTier)}>
        {TIERS.map((tier) => (
          <option key={tier} value={tier}>
            {t(`sales.tiers.${tier}`)}
          </option>
        ))}
      </SelectField>
      <div data-sale-field="customer">
        <TextField label={t("sales.customer")} type="search" value={customerText} onChange={lookUp} placeholder={cart.customer?.name ?? t("sales.noCustomer")} />
        {cart.customer ? (
          <Button variant="quiet" onClick={() => choose(null)}>
            <bdi>{cart.customer.name ?? cart.customer.phone}</bdi> ×
          </Button>
        ) : null}
        {customers.length > 0 ? (
          <ul className="wn-results">
            {customers.map((customer) => (
              <li key={customer.uid}>
                <Button variant="quiet" onClick={() => choose(customer)}>
                  <bdi>{customer.name ?? ""}</bdi> <bdi dir="ltr">{customer.phone ?? ""}</bdi>
                </Button>
              </li>
            ))}
          </ul>
        ) : null}
        {cart.customer && pointsHeld > 0 ? (
          <Checkbox
            label={`${t("sales.loyalty", { points: formatNumber(pointsHeld, i18n.language) })} — ${t("sales.redeemPoints")}`}
            checked={cart.burnRequest !== null}
            onChange={(checked) => controller.setBurnRequest(checked ? "max" : null)}
          />
        ) : null}
      </div>
      <div data-sale-field="coupon">
        <TextField
          label={t("sales.coupon")}
          dir="ltr"
          value={couponCode}
          onChange={controller.setCouponCode}
          onKeyDown={(e) => e.key === "Enter" && controller.applyCoupon()}
        />
        <Actions>
          <Button onClick={controller.applyCoupon} disabled={couponCode.trim() === ""}>
            {t("sales.applyCoupon")}
          </Button>
          {cart.couponCode ? <Button onClick={controller.clearCoupon}>{t("sales.clearCoupon")}</Button> : null}
        </Actions>
      </div>
      {rights.discount ? (
        <div data-sale-field="discount">
          <NumberField
            label={`${t("sales.invoiceDiscount")} (${t("sales.percent")})`}
            value={discountText}
            onChange={setDiscountText}
            onKeyDown={(e) => {
              if (e.key !== "Enter") return;
              const discount = percentDiscount(discountText);
              if (discount) controller.setInvoiceDiscount(discount);
              setDiscountText("");
            }}
          />
        </div>
      ) : null}
    </div>
  );
}

export const SaleControls = redrawnOnChangeOf(SaleControlsView, (s) => [
  s.controller,
  s.cart.tier,
  s.cart.customer,
  s.cart.burnRequest,
  s.cart.couponCode,
  s.couponCode,
  s.pointsHeld,
  s.rights,
]);
