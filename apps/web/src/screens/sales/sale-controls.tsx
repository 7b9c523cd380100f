import { useState } from "react";
import { useTranslation } from "react-i18next";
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
      <label>
        {t("sales.tier")}
        <select value={cart.tier} onChange={(e) => controller.setTier(e.target.value as PriceTier)}>
          {TIERS.map((tier) => (
            <option key={tier} value={tier}>
              {t(`sales.tiers.${tier}`)}
            </option>
          ))}
        </select>
      </label>
      <div data-sale-field="customer">
        <label>
          {t("sales.customer")}
          <input value={customerText} onChange={(e) => lookUp(e.target.value)} placeholder={cart.customer?.name ?? t("sales.noCustomer")} />
        </label>
        {cart.customer ? (
          <button type="button" className="wn-link" onClick={() => choose(null)}>
            <bdi>{cart.customer.name ?? cart.customer.phone}</bdi> ×
          </button>
        ) : null}
        <ul className="wn-results">
          {customers.map((customer) => (
            <li key={customer.uid}>
              <button type="button" className="wn-link" onClick={() => choose(customer)}>
                <bdi>{customer.name ?? ""}</bdi> <bdi dir="ltr">{customer.phone ?? ""}</bdi>
              </button>
            </li>
          ))}
        </ul>
        {cart.customer && pointsHeld > 0 ? (
          <label>
            <input type="checkbox" checked={cart.burnRequest !== null} onChange={(e) => controller.setBurnRequest(e.target.checked ? "max" : null)} />
            {t("sales.loyalty", { points: formatNumber(pointsHeld, i18n.language) })} — {t("sales.redeemPoints")}
          </label>
        ) : null}
      </div>
      <label data-sale-field="coupon">
        {t("sales.coupon")}
        <input dir="ltr" value={couponCode} onChange={(e) => controller.setCouponCode(e.target.value)} onKeyDown={(e) => e.key === "Enter" && controller.applyCoupon()} />
      </label>
      <div className="wn-actions">
        <button type="button" className="wn-button" onClick={controller.applyCoupon} disabled={couponCode.trim() === ""}>
          {t("sales.applyCoupon")}
        </button>
        {cart.couponCode ? (
          <button type="button" className="wn-button" onClick={controller.clearCoupon}>
            {t("sales.clearCoupon")}
          </button>
        ) : null}
      </div>
      {rights.discount ? (
        <label data-sale-field="discount">
          {t("sales.invoiceDiscount")} ({t("sales.percent")})
          <input
            dir="ltr"
            inputMode="decimal"
            value={discountText}
            onChange={(e) => setDiscountText(e.target.value)}
            onKeyDown={(e) => {
              if (e.key !== "Enter") return;
              const discount = percentDiscount(discountText);
              if (discount) controller.setInvoiceDiscount(discount);
              setDiscountText("");
            }}
          />
        </label>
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
