// The selling screen's hook: the cart and its figures, the scanner, the line operations, and the hand-off of
// a finished cart to posting, held carts, and the stock warnings. Every change is kept in meta so a crash
// loses no sale; guard moments are written as they happen. A read that fails never stops selling: the part
// it feeds is marked impaired.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { logWarning } from "../common/log";
import { localToday } from "../local-db/repository/batches";
import type { SqliteDriver } from "../local-db/sqlite-driver";
import { emptyCart, type BurnRequest, type Cart, type CartCustomer } from "./cart";
import type { Coupon } from "./coupon";
import type { Discount } from "./discount";
import type { GuardMoment } from "./guard-moments";
import * as operations from "./line-operations";
import { money, type Money } from "./money";
import { announceHeldOrdersChanged } from "./held-orders-signal";
import { dropHeldOrder, holdCart, resumeHeldOrder } from "./held-orders-store";
import { loadOpenCart, saveOpenCart } from "./open-cart-store";
import { approvePrices, type ApprovalSession, type PriceApproval } from "./price-approval";
import { findProducts, findScaleItem, type CatalogueProduct } from "./product-search";
import type { PromotionRule } from "./promotion-rules";
import { planPromotions, type PlanResult } from "./promotions";
import { COUNTRY_LAYOUTS, type ScaleLayout } from "./scale-label";
import { interpretScan } from "./scan";
import { loadCoupons, loadPointsHeld, loadProductUnits, loadPromotionRules } from "./selling-reads";
import type { ShopSettings } from "./shop-settings";
import { stockNotices } from "./stock-warnings";
import { recordGuardMoment } from "./till-events";
import { newUlid } from "../common/ulid";
import type { PriceTier, ProductUnit } from "./units";
import { useHeldOrders } from "./use-held-orders";
import { useStockWarnings, type StockPart, type StockReads } from "./use-stock-warnings";

export interface SaleHandoff<P> {
  readonly saleUid: string;
  readonly cart: Cart;
  readonly plan: PlanResult;
  /** Who approved each line's typed price, in line order. */
  readonly lineApprovers: readonly (string | null)[];
  /** A manager allowed selling from expired batches. */
  readonly allowExpired: boolean;
  readonly payment: P;
}

export interface SellingScope<P, S> {
  readonly db: SqliteDriver;
  readonly tenantId: string;
  readonly branchUid: string;
  readonly deviceUid: string;
  readonly settings: ShopSettings;
  readonly stock: StockReads;
  /** The shop's own scale layouts; its country's when none are stored. */
  readonly scaleLayouts?: readonly ScaleLayout[];
  readonly language: string;
  /** The signed-in staff member, or null. */
  readonly session: ApprovalSession | null;
  /** Whether the staff member holds a stored attestation that lets them approve typed prices now. */
  readonly attested: (staffUid: string) => boolean;
  /** Posts the sale; the cart is cleared only when this resolves. */
  readonly postSale: (handoff: SaleHandoff<P>) => Promise<S>;
  readonly now?: () => Date;
  readonly newUid?: () => string;
}

export interface Notice {
  readonly key: string;
  readonly values?: Readonly<Record<string, unknown>>;
}

/** Parts of the screen whose data could not be read; selling goes on without them. */
type ReadOncePart = "offers" | "coupons" | "loyalty";
export type ImpairedPart = ReadOncePart | StockPart | "heldOrders";

export interface AddOptions {
  readonly qty?: number;
  /** A price from a price label. */
  readonly unitPrice?: Money;
  readonly weighed?: boolean;
  readonly scanned?: boolean;
}

export type CompleteOutcome<S> =
  | { readonly status: "posted"; readonly sale: S }
  | { readonly status: "empty" }
  | { readonly status: "waiting"; readonly reason: "no_session" | "not_approver" | "offline_sign_in" };

export type HoldOutcome = "held" | "empty" | "failed";
/** "busy": the till has a cart of its own, to be held first. "gone": another window took it. */
export type ResumeOutcome = "resumed" | "busy" | "gone" | "failed";

interface Offers {
  readonly rules: readonly PromotionRule[];
  readonly coupons: readonly Coupon[];
}

export function useCart<P, S>(scope: SellingScope<P, S>) {
  const { db, tenantId, settings } = scope;
  const currency = settings.currency;
  const scopeRef = useRef(scope);
  scopeRef.current = scope;
  const now = useCallback(() => (scopeRef.current.now ?? (() => new Date()))(), []);
  const newUid = useCallback(() => (scopeRef.current.newUid ?? newUlid)(), []);

  const [cart, setCart] = useState<Cart>(() => emptyCart(currency));
  const cartRef = useRef(cart);
  const [notice, setNotice] = useState<Notice | null>(null);
  const [failedReads, setFailedReads] = useState<ReadonlySet<ReadOncePart>>(new Set());
  const [offers, setOffers] = useState<Offers>({ rules: [], coupons: [] });
  const [pointsHeld, setPointsHeld] = useState(0);
  const [couponCode, setCouponCode] = useState("");
  const [saleUid, setSaleUid] = useState(() => newUid());
  const [lastSale, setLastSale] = useState<S | null>(null);
  const [restored, setRestored] = useState(false);
  const [allowExpired, setAllowExpired] = useState(false);
  const units = useRef(new Map<string, readonly ProductUnit[]>());
  // Writes keep their order: a later save of the open cart never lands before an earlier one.
  const writes = useRef<Promise<void>>(Promise.resolve());

  const queued = useCallback(<T>(task: () => Promise<T>): Promise<T> => {
    const result = writes.current.then(task);
    writes.current = result.then(
      () => undefined,
      () => undefined,
    );
    return result;
  }, []);
  const write = useCallback(
    (what: string, task: () => Promise<unknown>) => {
      void queued(() => task().then(undefined, (error: unknown) => logWarning(`could not write ${what}`, error)));
    },
    [queued],
  );

  const impair = useCallback((part: ReadOncePart, error: unknown) => {
    logWarning(`could not read ${part}`, error);
    setFailedReads((parts) => new Set(parts).add(part));
  }, []);

  const recordGuards = useCallback(
    (guards: readonly GuardMoment[]) => {
      for (const moment of guards) {
        const { session, branchUid, deviceUid } = scopeRef.current;
        const context = {
          uid: newUid(),
          tenantId,
          branchUid,
          deviceUid,
          staffUid: session?.staffUid ?? null,
          now: now().toISOString(),
        };
        write(`the ${moment.kind} event`, () => recordGuardMoment(db, moment, context, newUid()));
      }
    },
    [db, tenantId, write, now, newUid],
  );

  /** Runs one step on the latest cart, records its guard moments and shows its notice. */
  const apply = useCallback(
    (step: (cart: Cart) => operations.CartChange) => {
      const change = step(cartRef.current);
      cartRef.current = change.cart;
      setCart(change.cart);
      recordGuards(change.guards);
      if (change.notice) setNotice({ key: change.notice });
    },
    [recordGuards],
  );

  useEffect(() => {
    let live = true;
    loadOpenCart(db, currency).then(
      (saved) => {
        if (!live) return;
        // Lines scanned while the saved cart was being read are not thrown away for it.
        if (saved && cartRef.current.lines.length === 0) {
          cartRef.current = saved;
          setCart(saved);
          setNotice({ key: "cart.restored" });
        }
        setRestored(true);
      },
      (error: unknown) => {
        logWarning("could not read the open cart", error);
        if (live) setRestored(true);
      },
    );
    loadPromotionRules(db, tenantId).then(
      (rules) => live && setOffers((o) => ({ ...o, rules })),
      (error: unknown) => impair("offers", error),
    );
    loadCoupons(db, tenantId).then(
      (coupons) => live && setOffers((o) => ({ ...o, coupons })),
      (error: unknown) => impair("coupons", error),
    );
    return () => {
      live = false;
    };
  }, [db, tenantId, currency, impair]);

  // Saved only once the last run's cart is back, so an empty start never erases it.
  useEffect(() => {
    if (restored) write("the open cart", () => saveOpenCart(db, cart, now().toISOString()));
  }, [restored, cart, db, write, now]);

  const customerUid = cart.customer?.uid ?? null;
  useEffect(() => {
    setPointsHeld(0);
    if (customerUid === null || !settings.loyalty.enabled) return;
    let live = true;
    loadPointsHeld(db, tenantId, customerUid).then(
      (points) => live && setPointsHeld(points),
      (error: unknown) => impair("loyalty", error),
    );
    return () => {
      live = false;
    };
  }, [db, tenantId, customerUid, settings.loyalty.enabled, impair]);

  const planOf = useCallback(
    (of: Cart): PlanResult =>
      planPromotions({
        currency: of.currency,
        lines: of.lines,
        rules: offers.rules,
        now: now(),
        tax: settings.tax,
        manualInvoiceDiscount: of.invoiceDiscount,
        coupon: of.couponCode === null ? null : { code: of.couponCode, coupons: offers.coupons },
        loyalty:
          of.customer === null ? null : { settings: settings.loyalty, pointsHeld, burnRequest: of.burnRequest },
      }),
    [offers, settings, pointsHeld, now],
  );
  const plan = useMemo(() => planOf(cart), [planOf, cart]);

  const today = useCallback(() => localToday(now()), [now]);
  const stockWarnings = useStockWarnings(scope.stock, cart.lines, today);
  const notices = useMemo(
    () => stockNotices(stockWarnings.shortfalls, stockWarnings.expiredWarnings, allowExpired),
    [stockWarnings.shortfalls, stockWarnings.expiredWarnings, allowExpired],
  );
  const { orders: heldOrders, failed: heldUnread, reload: reloadHeld } = useHeldOrders(db, currency);
  const impaired: ReadonlySet<ImpairedPart> = useMemo(
    () => new Set([...failedReads, ...stockWarnings.impaired, ...(heldUnread ? ["heldOrders" as const] : [])]),
    [failedReads, stockWarnings.impaired, heldUnread],
  );

  /**
   * Starts the next cart: an empty one keeping the tier, or the one given. The cart left behind was sold or
   * put aside, so its going is no "cart_cleared" moment; the manager's leave for expired stock goes with it.
   */
  const startFresh = useCallback(
    (next?: Cart) => {
      apply((current) => (next ? { cart: next, guards: [] } : operations.clearCart(current, money(0, currency))));
      setCouponCode(next?.couponCode ?? "");
      setAllowExpired(false);
    },
    [apply, currency],
  );

  const holdCurrentCart = useCallback(async (): Promise<HoldOutcome> => {
    const aside = cartRef.current;
    if (aside.lines.length === 0) return "empty";
    const request = { id: newUid(), at: now().toISOString(), cart: aside, total: planOf(aside).totals.grandTotal };
    const holding = queued(() => holdCart(db, request));
    // The next customer is served at once; the cart comes back if it could not be put aside.
    startFresh();
    try {
      await holding;
    } catch (error) {
      logWarning("could not hold the cart", error);
      startFresh({ ...aside, lines: [...aside.lines, ...cartRef.current.lines] });
      setNotice({ key: "errors.saveFailed" });
      return "failed";
    }
    announceHeldOrdersChanged();
    return "held";
  }, [db, queued, planOf, startFresh, now, newUid]);

  const resumeHeld = useCallback(
    async (id: string): Promise<ResumeOutcome> => {
      if (cartRef.current.lines.length > 0) return "busy";
      let resumed: Cart | null;
      try {
        resumed = await queued(() => resumeHeldOrder(db, id, currency, now().toISOString()));
      } catch (error) {
        logWarning("could not resume a held cart", error);
        setNotice({ key: "errors.saveFailed" });
        return "failed";
      }
      if (resumed === null) {
        setNotice({ key: "held.gone" });
        reloadHeld();
        return "gone";
      }
      // Lines scanned while the held cart was being taken stay, after its own.
      startFresh({ ...resumed, lines: [...resumed.lines, ...cartRef.current.lines] });
      announceHeldOrdersChanged();
      return "resumed";
    },
    [db, currency, queued, startFresh, now, reloadHeld],
  );

  const dropHeld = useCallback(
    async (id: string): Promise<boolean> => {
      try {
        if (await queued(() => dropHeldOrder(db, id))) announceHeldOrdersChanged();
        else reloadHeld();
        return true;
      } catch (error) {
        logWarning("could not drop a held cart", error);
        setNotice({ key: "errors.saveFailed" });
        return false;
      }
    },
    [db, queued, reloadHeld],
  );

  const unitsOf = useCallback(
    async (productUid: string): Promise<readonly ProductUnit[] | null> => {
      const known = units.current.get(productUid);
      if (known) return known;
      try {
        const read = await loadProductUnits(db, tenantId, productUid, currency);
        units.current.set(productUid, read);
        return read;
      } catch (error) {
        logWarning("could not read a product's units", error);
        setNotice({ key: "errors.loadFailed" });
        return null;
      }
    },
    [db, tenantId, currency],
  );

  const addProduct = useCallback(
    async (product: CatalogueProduct, unitUid: string | null = null, options: AddOptions = {}) => {
      const productUnits = await unitsOf(product.uid);
      if (productUnits === null) return;
      apply((current) =>
        operations.addProduct(current, {
          product: {
            uid: product.uid,
            nameAr: product.name_ar,
            nameEn: product.name_en,
            categoryUid: product.category_uid,
            baseCost: money(product.cost_price, currency),
          },
          units: productUnits,
          unitUid,
          language: scopeRef.current.language,
          ...options,
        }),
      );
    },
    [unitsOf, apply, currency],
  );

  const handleScan = useCallback(
    async (text: string) => {
      const layouts = scopeRef.current.scaleLayouts ?? COUNTRY_LAYOUTS[settings.country];
      const intent = interpretScan(text, layouts, currency);
      try {
        switch (intent.kind) {
          case "multiplier":
            apply((current) => ({ cart: { ...current, multiplier: intent.value }, guards: [] }));
            return;
          case "scale_label_refused": {
            const { ok: _, ...values } = intent.refusal;
            setNotice({ key: "scan.badLabel", values });
            return;
          }
          case "scale_label": {
            const { label } = intent;
            const product = await findScaleItem(db, tenantId, label.itemCode);
            if (product === null) return setNotice({ key: "scan.notFound", values: { code: text } });
            const options: AddOptions =
              label.value === "weight"
                ? { qty: label.qty, weighed: true, scanned: true }
                : { unitPrice: label.price, scanned: true };
            return await addProduct(product, null, options);
          }
          case "search": {
            const code = text.trim();
            const hits = await findProducts(db, tenantId, code);
            const exact = hits.find(
              ({ product, matchedUnitUid }) =>
                matchedUnitUid !== null || [product.barcode, product.sku, product.plu].includes(code),
            );
            if (!exact) return setNotice({ key: "scan.notFound", values: { code } });
            return await addProduct(exact.product, exact.matchedUnitUid, { scanned: true });
          }
        }
      } catch (error) {
        logWarning("could not look up a scanned code", error);
        setNotice({ key: "errors.loadFailed" });
      }
    },
    [db, tenantId, currency, settings.country, apply, addProduct],
  );

  const lineStep =
    <A extends unknown[]>(step: (cart: Cart, lineId: string, ...args: A) => operations.CartChange) =>
    (lineId: string, ...args: A) =>
      apply((current) => step(current, lineId, ...args));

  const completeSale = useCallback(
    async (payment: P): Promise<CompleteOutcome<S>> => {
      const current = cartRef.current;
      if (current.lines.length === 0) return { status: "empty" };
      const { session, attested, postSale } = scopeRef.current;
      const approval = approvePrices(current.lines, session, attested);
      if (approval.status === "waiting") return { status: "waiting", reason: approval.reason };
      const lineApprovers = approval.status === "approved" ? approval.lineApprovers : current.lines.map(() => null);
      const handoff = { saleUid, cart: current, plan: planOf(current), lineApprovers, allowExpired, payment };
      const sale = await postSale(handoff);
      startFresh();
      setLastSale(sale);
      setSaleUid(newUid());
      return { status: "posted", sale };
    },
    [saleUid, planOf, allowExpired, startFresh, newUid],
  );

  const priceApproval: PriceApproval = useMemo(
    () => approvePrices(cart.lines, scope.session, scope.attested),
    [cart.lines, scope.session, scope.attested],
  );

  return {
    cart,
    lines: cart.lines,
    selectedLineId: cart.selectedLineId,
    totals: plan,
    notice,
    dismissNotice: () => setNotice(null),
    impaired,
    tier: cart.tier,
    setTier: (tier: PriceTier) => apply((current) => operations.setTier(current, tier)),
    invoiceDiscount: cart.invoiceDiscount,
    setInvoiceDiscount: (discount: Discount) => apply((current) => operations.setInvoiceDiscount(current, discount)),
    addProduct,
    addQuickItem: (name: string, price: Money) => apply((current) => operations.addQuickItem(current, name, price)),
    handleScan,
    setLineQty: lineStep(operations.setLineQty),
    adjustQty: lineStep(operations.adjustQty),
    removeLine: lineStep(operations.removeLine),
    setLineUnit: lineStep(operations.setLineUnit),
    setLinePrice: (lineId: string, price: Money) =>
      apply((current) => operations.setLinePrice(current, lineId, price, scopeRef.current.session?.staffUid ?? null)),
    clearLinePrice: lineStep(operations.clearLinePrice),
    setLineDiscount: lineStep(operations.setLineDiscount),
    clearCart: () => {
      apply((current) => operations.clearCart(current, planOf(current).totals.grandTotal));
      setCouponCode("");
      setAllowExpired(false);
    },
    couponCode,
    setCouponCode,
    applyCoupon: () => apply((current) => ({ cart: { ...current, couponCode }, guards: [] })),
    clearCoupon: () => {
      setCouponCode("");
      apply((current) => ({ cart: { ...current, couponCode: null }, guards: [] }));
    },
    loyalty: settings.loyalty,
    pointsHeld,
    burnRequest: cart.burnRequest,
    setBurnRequest: (request: BurnRequest | null) =>
      apply((current) => ({ cart: { ...current, burnRequest: request }, guards: [] })),
    customer: cart.customer,
    // Points held belong to one customer: a new customer starts without a burn.
    selectCustomer: (customer: CartCustomer | null) =>
      apply((current) => ({ cart: { ...current, customer, burnRequest: null }, guards: [] })),
    multiplier: cart.multiplier,
    clearMultiplier: () => apply((current) => ({ cart: { ...current, multiplier: null }, guards: [] })),
    shortfalls: stockWarnings.shortfalls,
    expiredWarnings: stockWarnings.expiredWarnings,
    allowExpired,
    /** The manager's switch for this sale; the screen asks for the manager before turning it on. */
    setAllowExpired,
    stockNotices: notices,
    heldOrders,
    holdCart: holdCurrentCart,
    resumeHeld,
    dropHeld,
    priceApproval,
    completeSale,
    saleUid,
    lastSale,
    startNewSale: () => setLastSale(null),
    /** Resolves once the guard moments and cart saves asked for so far are written (or logged as failed). */
    writesDone: () => writes.current,
  };
}
