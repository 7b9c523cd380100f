// The selling session outside React: the cart and its figures, the scanner, the line operations with the
// staff member's rights, the shop's offers, held carts, the stock warnings, and the hand-off of a paid cart
// to posting. Every change is priced here, once, and kept in meta so a crash loses no sale; guard moments are
// written as they happen. A read that fails never stops selling: the part it feeds is marked impaired.
import { logWarning } from "../common/log";
import { localDate } from "../common/local-date";
import { newUlid } from "../common/ulid";
import type { ExpiredBatch } from "../local-db/repository/batches";
import type { ShopRepository } from "../local-db/repository/shop-repository";
import type { Row, StatementDriver } from "../local-db/statement-driver";
import { actionRights } from "../staff/actions";
import { staffRights } from "../staff/rights";
import { afterPaint as afterNextPaint, type AfterPaint } from "./after-paint";
import { createCatalogueEntry, type Entry } from "./catalogue-entry";
import { emptyCart, type BurnRequest, type Cart, type CartCustomer } from "./cart";
import type { Coupon } from "./coupon";
import type { Discount } from "./discount";
import type { GuardMoment } from "./guard-moments";
import { WINDOW_HELD_ORDERS_SIGNAL, type HeldOrdersSignal } from "./held-orders-signal";
import { dropHeldOrder, holdCart, loadHeldOrders, resumeHeldOrder } from "./held-orders-store";
import { createLineIds, type LineIds } from "./line-ids";
import * as operations from "./line-operations";
import { money, type Money } from "../common/money";
import type { Notice } from "./notice";
import { loadOpenCart } from "./open-cart-store";
import { orderRefusal, takenNotice, type OnlineOrder } from "./online-order";
import { cartOfOrder } from "./online-order-intake";
import { readPendingOrderUids } from "./posting/online-order-links";
import { approvePrices, type PriceApproval } from "./price-approval";
import { isPricingRefusal } from "./pricing-error";
import type { PromotionRule } from "./promotion-rules";
import { planPromotions, type PlanResult } from "./promotions";
import type { ImpairedRow, Readings } from "./row-reading";
import { COUNTRY_LAYOUTS, type ScaleLayout } from "./scale-label";
import { loadCoupons, loadPointsHeld, loadPromotionRules, loadStaffRoles } from "./selling-reads";
import type {
  AddOptions,
  CompleteOutcome,
  HoldOutcome,
  ImpairedPart,
  OrderOutcome,
  PostSale,
  ResumeOutcome,
  SalePayment,
  SellingRights,
  SellingStaff,
  SellingState,
} from "./selling-state";
import { createSellingWrites, type WriteStatus } from "./selling-writes";
import type { ShopSettings } from "./shop-settings";
import { expiredWarnings, stockNotices, stockShortfalls } from "./stock-warnings";
import type { PriceTier } from "./units";

/** The two stock reads of the shop repository that selling needs. */
export type StockReads = Pick<ShopRepository, "getStockOnHandMany" | "getExpiredStockMany">;

export interface SellingDeps<S> {
  readonly db: StatementDriver;
  readonly tenantId: string;
  /** The device's branch. */
  readonly branchUid: string;
  readonly deviceUid: string;
  readonly settings: ShopSettings;
  readonly stock: StockReads;
  /** The shop's own scale layouts; its country's when none are stored. */
  readonly scaleLayouts?: readonly ScaleLayout[];
  readonly language: string;
  /** The signed-in staff member at start; `setStaff` follows later changes. */
  readonly staff: SellingStaff | null;
  /** Whether the staff member holds a stored attestation that lets them approve typed prices now. */
  readonly attested: (staffUid: string) => boolean;
  readonly postSale: PostSale<S>;
  readonly heldOrdersSignal?: HeldOrdersSignal;
  readonly now?: () => Date;
  readonly newUid?: () => string;
  /** How long a failed write waits before it is tried again. */
  readonly retryDelayMs?: number;
  /** When the stock reads and the cart save of a change start: after the frame that draws it. */
  readonly afterPaint?: AfterPaint;
}

const RETRY_DELAY_MS = 5_000;

/** The last value when the fresh one holds the same plain data (derived figures are plain JSON values). */
const kept = <T>(last: T, fresh: T): T => (JSON.stringify(last) === JSON.stringify(fresh) ? last : fresh);
const sameMembers = <T>(a: ReadonlySet<T>, b: ReadonlySet<T>): boolean => a.size === b.size && [...a].every((v) => b.has(v));
const sameFields = <T extends object>(a: T, b: T): boolean =>
  (Object.keys(b) as (keyof T)[]).every((key) => Object.is(a[key], b[key]));

function sameStaff(a: SellingStaff | null, b: SellingStaff | null): boolean {
  if (a === null || b === null) return a === b;
  const grants = (staff: SellingStaff) => (staff.extraPermissions ?? []).join("\n");
  return a.uid === b.uid && a.role === b.role && grants(a) === grants(b);
}

interface Offers {
  readonly rules: readonly PromotionRule[];
  readonly coupons: readonly Coupon[];
}

export function createSellingController<S>(deps: SellingDeps<S>) {
  const { db, tenantId, settings } = deps;
  const currency = settings.currency;
  const now = deps.now ?? (() => new Date());
  const newUid = deps.newUid ?? newUlid;
  const signal = deps.heldOrdersSignal ?? WINDOW_HELD_ORDERS_SIGNAL;
  const afterPaint = deps.afterPaint ?? afterNextPaint;
  const ids: LineIds = createLineIds();
  const listeners = new Set<() => void>();

  let staff = deps.staff;
  let language = deps.language;
  let staffRoles = new Map<string, string>();
  let offers: Offers = { rules: [], coupons: [] };
  let failedReads = new Set<ImpairedPart>();
  let writeStatus: WriteStatus = { unsavedGuards: 0, cartUnsaved: false };
  let onHand: ReadonlyMap<string, number> = new Map();
  let expired: ReadonlyMap<string, readonly ExpiredBatch[]> = new Map();
  /** Products of this sale whose stock has been asked for. */
  let stockAsked = new Set<string>();
  let stockWaiting = false;
  let loyaltyCustomer: string | null = null;
  let disposed = false;
  let unsubscribeHeld: (() => void) | null = null;
  const reads = new Map<ImpairedPart, number>();

  const writes = createSellingWrites({
    db,
    now,
    retryDelayMs: deps.retryDelayMs ?? RETRY_DELAY_MS,
    afterPaint,
    onStatus: (status) => {
      writeStatus = status;
      update({});
    },
  });

  const rightsNow = (): SellingRights => {
    const rights = staffRights(staff, { tenantId, now: now(), extraPermissions: staff?.extraPermissions });
    return { overridePrice: rights.overridePrice, discount: rights.discount };
  };

  const holdsPriceRight = (uid: string): boolean => {
    if (staff !== null && uid === staff.uid) return rightsNow().overridePrice;
    const role = staffRoles.get(uid);
    return role !== undefined && staffRights({ uid, role }, { tenantId, now: now() }).overridePrice;
  };

  const approvalOf = (cart: Cart): PriceApproval =>
    approvePrices(cart.lines, staff?.uid ?? null, { holdsRight: holdsPriceRight, attested: deps.attested });

  const planOf = (cart: Cart, pointsHeld: number): PlanResult =>
    planPromotions({
      currency: cart.currency,
      lines: cart.lines,
      rules: offers.rules,
      now: now(),
      tax: settings.tax,
      manualInvoiceDiscount: cart.invoiceDiscount,
      coupon: cart.couponCode === null ? null : { code: cart.couponCode, coupons: offers.coupons },
      loyalty: cart.customer === null ? null : { settings: settings.loyalty, pointsHeld, burnRequest: cart.burnRequest },
    });

  const initialCart = emptyCart(currency);
  let state: SellingState<S> = {
    ready: false,
    cart: initialCart,
    plan: planOf(initialCart, 0),
    couponCode: "",
    pointsHeld: 0,
    notice: null,
    impaired: new Set(),
    impairedRows: [],
    shortfalls: [],
    expiredWarnings: [],
    stockNotices: [],
    allowExpired: false,
    heldOrders: [],
    rights: rightsNow(),
    priceApproval: { status: "not_needed" },
    unsavedGuardMoments: 0,
    saleUid: newUid(),
    posting: false,
    lastSale: null,
  };

  /**
   * Replaces the snapshot with the derived figures brought up to date, and tells the subscribers. Derived
   * figures equal to the last ones keep their objects, and a snapshot equal to the last one tells nobody: a
   * read that changed nothing draws nothing again.
   */
  function update(changes: Partial<SellingState<S>>): void {
    const next = { ...state, ...changes };
    const shortfalls = stockShortfalls(next.cart.lines, onHand);
    const warnings = expiredWarnings(next.cart.lines, expired);
    const impaired = new Set(failedReads);
    if (writeStatus.unsavedGuards > 0) impaired.add("guardEvents");
    if (writeStatus.cartUnsaved) impaired.add("openCart");
    const fresh: SellingState<S> = {
      ...next,
      shortfalls: kept(state.shortfalls, shortfalls),
      expiredWarnings: kept(state.expiredWarnings, warnings),
      stockNotices: kept(state.stockNotices, stockNotices(shortfalls, warnings, next.allowExpired)),
      impaired: sameMembers(state.impaired, impaired) ? state.impaired : impaired,
      rights: kept(state.rights, rightsNow()),
      priceApproval: kept(state.priceApproval, approvalOf(next.cart)),
      unsavedGuardMoments: writeStatus.unsavedGuards,
    };
    if (sameFields(state, fresh)) return;
    state = fresh;
    for (const listener of listeners) listener();
  }

  const show = (notice: Notice): void => update({ notice });

  function impair(part: ImpairedPart, error: unknown): void {
    logWarning(`could not read ${part}`, error);
    failedReads = new Set(failedReads).add(part);
    update({});
  }

  function recover(part: ImpairedPart): void {
    if (!failedReads.has(part)) return;
    failedReads = new Set(failedReads);
    failedReads.delete(part);
  }

  function setAside(rows: readonly ImpairedRow[]): void {
    if (rows.length === 0) return;
    const known = new Set(state.impairedRows.map((row) => `${row.kind}\n${row.uid}`));
    const fresh = rows.filter((row) => !known.has(`${row.kind}\n${row.uid}`));
    for (const row of fresh) logWarning(`set aside ${row.kind} ${row.uid}: ${row.reason}`);
    if (fresh.length > 0) update({ impairedRows: [...state.impairedRows, ...fresh] });
  }

  function recordGuards(moments: readonly GuardMoment[]): void {
    for (const moment of moments) {
      const context = {
        uid: newUid(),
        tenantId,
        branchUid: deps.branchUid,
        deviceUid: deps.deviceUid,
        staffUid: staff?.uid ?? null,
        now: now().toISOString(),
      };
      writes.recordGuard({ moment, context, eventUid: newUid() });
    }
  }

  /**
   * Takes a new cart: prices it, saves it, and follows what it reads (stock, loyalty). A cart that cannot be
   * priced is refused and the old one stays. Answers whether the cart was taken.
   */
  function takeCart(taken: Cart, extra: Partial<SellingState<S>> = {}): boolean {
    // A storefront order whose lines were all taken out is no longer this sale's: the next one must not link it.
    const cart = taken.lines.length === 0 && taken.onlineOrder ? { ...taken, onlineOrder: null } : taken;
    let plan: PlanResult;
    try {
      plan = planOf(cart, state.pointsHeld);
    } catch (error) {
      if (!isPricingRefusal(error)) throw error;
      logWarning("a cart change could not be priced and was refused", error);
      show({ key: "price.invalid" });
      return false;
    }
    update({ ...extra, cart, plan });
    if (state.ready) writes.saveCart(cart);
    followStock();
    followLoyalty();
    return true;
  }

  /** Runs one step on the current cart, records its guard moments and shows its notice. */
  function apply(step: (cart: Cart) => operations.CartChange): void {
    if (disposed) return;
    let change: operations.CartChange;
    try {
      change = step(state.cart);
    } catch (error) {
      if (!isPricingRefusal(error)) throw error;
      logWarning("a cart change was refused", error);
      show({ key: "price.invalid" });
      return;
    }
    if (change.cart !== state.cart && !takeCart(change.cart)) return;
    recordGuards(change.guards);
    if (change.notice) show(change.notice);
  }

  /** Prices the cart again after its offers or points changed. */
  function reprice(): void {
    try {
      update({ plan: planOf(state.cart, state.pointsHeld) });
    } catch (error) {
      if (!isPricingRefusal(error)) throw error;
      logWarning("the cart could not be priced with the shop's offers", error);
      show({ key: "price.invalid" });
    }
  }

  /**
   * Reads one part of the screen; only the latest read of each part is taken, and its failure marks the part
   * impaired until a later read succeeds.
   */
  function readLatest<T>(part: ImpairedPart, read: () => Promise<T>, take: (value: T) => void): void {
    const ticket = (reads.get(part) ?? 0) + 1;
    reads.set(part, ticket);
    const current = () => !disposed && reads.get(part) === ticket;
    read().then(
      (value) => {
        if (!current()) return;
        recover(part);
        take(value);
        update({});
      },
      (error: unknown) => current() && impair(part, error),
    );
  }

  /**
   * Reads the stock of the products the cart has gained since the sale began: a scan reads one product's
   * stock, not the whole cart's again. A new sale reads afresh; a failed read is tried again at the next
   * change of the cart. The reads wait until the change has been drawn: the line comes first, its
   * stock warning a moment later.
   */
  function followStock(): void {
    if (!state.cart.lines.some((line) => line.productUid !== null)) {
      if (stockAsked.size > 0) stockAsked = new Set();
      return;
    }
    if (stockWaiting) return;
    stockWaiting = true;
    afterPaint(() => {
      stockWaiting = false;
      if (!disposed) readFreshStock();
    });
  }

  function readFreshStock(): void {
    const uids = [...new Set(state.cart.lines.flatMap((l) => (l.productUid === null ? [] : [l.productUid])))];
    const fresh = uids.filter((uid) => !stockAsked.has(uid));
    if (fresh.length === 0) return;
    const asked = stockAsked;
    for (const uid of fresh) asked.add(uid);
    const current = () => !disposed && stockAsked === asked;
    const merge = <T>(part: ImpairedPart, read: () => Promise<ReadonlyMap<string, T>>, take: (values: ReadonlyMap<string, T>) => void) =>
      read().then(
        (values) => {
          if (!current()) return;
          recover(part);
          take(values);
          update({});
        },
        (error: unknown) => {
          if (!current()) return;
          for (const uid of fresh) asked.delete(uid);
          impair(part, error);
        },
      );
    void merge("stock", () => deps.stock.getStockOnHandMany(fresh), (values) => (onHand = new Map([...onHand, ...values])));
    void merge(
      "expiredStock",
      () => deps.stock.getExpiredStockMany(fresh, localDate(now())),
      (values) => (expired = new Map([...expired, ...values])),
    );
  }

  function followLoyalty(): void {
    const customer = settings.loyalty.enabled ? (state.cart.customer?.uid ?? null) : null;
    if (customer === loyaltyCustomer) return;
    loyaltyCustomer = customer;
    update({ pointsHeld: 0 });
    reprice();
    const points = async () => {
      if (customer === null) return 0;
      const read = await loadPointsHeld(db, tenantId, customer);
      setAside(read.impaired);
      if (read.points === null) throw new Error("a loyalty entry is not a whole number");
      return read.points;
    };
    readLatest("loyalty", points, (pointsHeld) => {
      update({ pointsHeld });
      reprice();
    });
  }

  function reloadHeld(): void {
    readLatest("heldOrders", () => loadHeldOrders(db, currency, ids), (heldOrders) => update({ heldOrders }));
  }

  /** Reads the offers or the coupons once; the rows that cannot be priced are set aside. */
  async function readOffers<K extends keyof Offers>(
    part: ImpairedPart,
    key: K,
    load: () => Promise<Readings<Offers[K][number]>>,
  ): Promise<void> {
    try {
      const { values, impaired } = await load();
      offers = { ...offers, [key]: values };
      setAside(impaired);
      reprice();
    } catch (error) {
      impair(part, error);
    }
  }

  async function readStaffRoles(): Promise<void> {
    try {
      staffRoles = await loadStaffRoles(db, tenantId);
      recover("staff");
      update({});
    } catch (error) {
      impair("staff", error);
    }
  }

  /**
   * Starts the next cart: an empty one keeping the tier, or the one given. The cart left behind was sold or
   * put aside, so its going is no "cart_cleared" moment; the manager's leave for expired stock goes with it.
   */
  function startFresh(next?: Cart): void {
    const cart = next ?? operations.clearCart(state.cart, money(0, currency)).cart;
    takeCart(cart, { couponCode: next?.couponCode ?? "", allowExpired: false });
  }

  /** Adds the lines to the cart as it is now, after its own; a cart change in between is kept. */
  const withLinesOf = (base: Cart, others: Cart): Cart => ({ ...base, lines: [...base.lines, ...others.lines] });

  const catalogue = createCatalogueEntry({
    db,
    tenantId,
    currency,
    layouts: deps.scaleLayouts ?? COUNTRY_LAYOUTS[settings.country],
    onImpaired: setAside,
  });

  /** Puts what was scanned or picked into the cart, or tells why not. */
  function enter(entry: Entry): void {
    switch (entry.kind) {
      case "refused":
        return show(entry.notice);
      case "multiplier":
        return apply((cart) => ({ cart: { ...cart, multiplier: entry.value }, guards: [] }));
      case "product": {
        const { product, units, unitUid, options } = entry;
        return apply((cart) => operations.addProduct(cart, { product, units, unitUid, language, ...options }, ids));
      }
    }
  }

  /** Settles once the last entry asked for has had its turn; it never fails. */
  let entries: Promise<void> = Promise.resolve();

  /**
   * Lets an entry take effect after the ones asked for before it. The lookups run side by side, so a burst
   * of scans is not held up by each other's reads, but their lines go in as they were scanned. A lookup
   * that fails is a notice of its own (the catalogue answers it), and holds nothing back.
   */
  function inTurn(lookup: Promise<Entry>): Promise<void> {
    const turn = entries.then(() => lookup).then(enter);
    entries = turn.catch(() => undefined);
    return turn;
  }

  const asker = (allowed: boolean) => ({ staffUid: staff?.uid ?? null, allowed });

  async function completeSale(payment: SalePayment): Promise<CompleteOutcome<S>> {
    if (state.posting) return { status: "busy" };
    const refuse = (notice: Notice): CompleteOutcome<S> => {
      show(notice);
      return { status: "refused", notice };
    };
    const sold = state.cart;
    if (sold.lines.length === 0) return refuse({ key: "errors.emptyCart" });
    if (!actionRights(staff, { tenantId, now: now(), extraPermissions: staff?.extraPermissions }).sell) return refuse({ key: "denied.sell" });
    if (sold.lines.some((line) => line.priceTypedByHand)) await readStaffRoles();
    const approval = approvalOf(sold);
    if (approval.status === "waiting") {
      return refuse({ key: "errors.priceApprovalPending", values: { reason: approval.reason } });
    }
    // A cart taken from a storefront order settles that order, whatever the dialog passed; a table's cart
    // settles its table order, joining whatever else the payment names.
    const source = sold.onlineOrder ?? null;
    const withOrder = source ? { ...payment.links, onlineOrder: { orderUid: source.orderUid, paid: source.paid } } : payment.links;
    const links = sold.table ? { tableOrder: sold.table, ...withOrder } : withOrder;
    const handoff = {
      ...payment,
      ...(links ? { links } : {}),
      saleUid: state.saleUid,
      cart: sold,
      plan: state.plan,
      settings,
      lineApprovers: approval.status === "approved" ? approval.lineApprovers : sold.lines.map(() => null),
      staffUid: staff?.uid ?? null,
      allowExpired: state.allowExpired,
    };
    update({ posting: true });
    let outcome;
    try {
      outcome = await writes.serial(() => deps.postSale(handoff));
    } catch (error) {
      logWarning("could not post the sale", error);
      update({ posting: false });
      return refuse({ key: "errors.saveFailed" });
    }
    if (outcome.status === "refused") {
      update({ posting: false });
      return refuse(outcome.notice);
    }
    // Lines scanned while the sale was being posted stay for the next one.
    const soldIds = new Set(sold.lines.map((line) => line.id));
    const left = state.cart.lines.filter((line) => !soldIds.has(line.id));
    const next = operations.clearCart(state.cart, money(0, currency)).cart;
    startFresh(left.length > 0 ? { ...next, lines: left } : undefined);
    update({ posting: false, lastSale: outcome.sale, saleUid: newUid() });
    return { status: "posted", sale: outcome.sale };
  }

  /** Makes a storefront order the cart: only into an empty sale, and never an order sold or held here. */
  async function takeOnlineOrder(order: OnlineOrder): Promise<OrderOutcome> {
    const refuse = (notice: Notice): OrderOutcome => {
      show(notice);
      return { status: "refused", notice };
    };
    const busy = () => state.posting || state.cart.lines.length > 0;
    if (busy()) return refuse({ key: "online.cartBusy" });
    let pendingOrderUids: ReadonlySet<string>;
    try {
      pendingOrderUids = await readPendingOrderUids(db);
    } catch (error) {
      logWarning("could not read the online orders sold here", error);
      return refuse({ key: "errors.loadFailed" });
    }
    const heldOrderUids = new Set(state.heldOrders.flatMap((held) => (held.cart.onlineOrder ? [held.cart.onlineOrder.orderUid] : [])));
    const refusal = orderRefusal(order, { pendingOrderUids, heldOrderUids });
    if (refusal) return refuse(refusal);
    const base = operations.clearCart(state.cart, money(0, currency)).cart;
    let intake;
    try {
      intake = await cartOfOrder({ db, tenantId, language, ids, product: catalogue.product }, base, order);
    } catch (error) {
      logWarning("could not read an online order's products", error);
      return refuse({ key: "errors.loadFailed" });
    }
    if ("notice" in intake) return refuse(intake.notice);
    // Something was scanned while the order's products were read: that sale goes first.
    if (busy()) return refuse({ key: "online.cartBusy" });
    if (!takeCart(intake.cart)) return { status: "refused", notice: { key: "price.invalid" } };
    show(takenNotice(order, state.plan.totals.grandTotal.amount));
    return { status: "taken" };
  }

  async function holdCurrentCart(): Promise<HoldOutcome> {
    const aside = state.cart;
    if (state.posting) return "busy";
    if (aside.lines.length === 0) return "empty";
    const request = { id: newUid(), at: now().toISOString(), cart: aside, total: state.plan.totals.grandTotal };
    const holding = writes.serial(() => holdCart(db, request));
    // The next customer is served at once; the cart comes back if it could not be put aside.
    startFresh();
    try {
      await holding;
    } catch (error) {
      logWarning("could not hold the cart", error);
      startFresh(withLinesOf(aside, state.cart));
      show({ key: "errors.saveFailed" });
      return "failed";
    }
    signal.announce();
    return "held";
  }

  async function resumeHeld(id: string): Promise<ResumeOutcome> {
    if (state.cart.lines.length > 0) return "busy";
    let resumed: Cart | null;
    try {
      resumed = await writes.serial(() => resumeHeldOrder(db, id, currency, now().toISOString(), ids));
    } catch (error) {
      logWarning("could not resume a held cart", error);
      show({ key: "errors.saveFailed" });
      return "failed";
    }
    if (resumed === null) {
      show({ key: "held.gone" });
      reloadHeld();
      return "gone";
    }
    // Lines scanned while the held cart was being taken stay, after its own.
    startFresh(withLinesOf(resumed, state.cart));
    signal.announce();
    return "resumed";
  }

  async function dropHeld(id: string): Promise<boolean> {
    try {
      if (await writes.serial(() => dropHeldOrder(db, id))) signal.announce();
      else reloadHeld();
      return true;
    } catch (error) {
      logWarning("could not drop a held cart", error);
      show({ key: "errors.saveFailed" });
      return false;
    }
  }

  const cartStep = (step: (cart: Cart) => Cart) => apply((cart) => ({ cart: step(cart), guards: [] }));

  return {
    getState: (): SellingState<S> => state,
    /** Calls the listener after every change of the state; answers the unsubscribe. */
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },

    /** Restores the open cart and reads the offers, coupons, staff roles and held carts. */
    async start(): Promise<void> {
      unsubscribeHeld = signal.subscribe(reloadHeld);
      reloadHeld();
      const loads = [
        readOffers("offers", "rules", () => loadPromotionRules(db, tenantId)),
        readOffers("coupons", "coupons", () => loadCoupons(db, tenantId)),
        readStaffRoles(),
      ];
      let saved: Cart | null = null;
      try {
        saved = await loadOpenCart(db, currency, ids);
      } catch (error) {
        logWarning("could not read the open cart", error);
      }
      await Promise.all(loads);
      if (disposed) return;
      update({ ready: true });
      if (saved) {
        // Lines scanned while the saved cart was being read stay, after its own.
        takeCart(withLinesOf(saved, state.cart));
        show({ key: "cart.restored" });
      } else if (state.cart.lines.length > 0) {
        writes.saveCart(state.cart);
      }
    },
    /** Stops following reads and retries; writes already asked for still land. */
    dispose(): void {
      disposed = true;
      unsubscribeHeld?.();
      writes.close();
      listeners.clear();
    },

    /** Follows the signed-in staff member; the same member again (as a new object) changes nothing. */
    setStaff(next: SellingStaff | null): void {
      if (sameStaff(staff, next)) return;
      staff = next;
      update({});
    },
    setLanguage(next: string): void {
      language = next;
    },
    dismissNotice: () => update({ notice: null }),

    /** Adds a products row found by a search, in the unit asked for or its default one. */
    addProduct: (product: Row, unitUid: string | null = null, options: AddOptions = {}) =>
      inTurn(catalogue.product(product, unitUid, options)),
    addQuickItem: (name: string, price: Money) => apply((cart) => operations.addQuickItem(cart, name, price, ids)),
    /** A scanned or typed code: a product, a scale label or a quantity for the next product. */
    handleScan: (text: string) => inTurn(catalogue.scan(text)),
    selectLine: (lineId: string) =>
      cartStep((cart) => (cart.lines.some((l) => l.id === lineId) ? { ...cart, selectedLineId: lineId } : cart)),
    setLineQty: (lineId: string, qty: number) => apply((cart) => operations.setLineQty(cart, lineId, qty)),
    adjustQty: (lineId: string, direction: 1 | -1) => apply((cart) => operations.adjustQty(cart, lineId, direction)),
    removeLine: (lineId: string) => apply((cart) => operations.removeLine(cart, lineId)),
    setLineUnit: (lineId: string, unitUid: string) => apply((cart) => operations.setLineUnit(cart, lineId, unitUid)),
    setLinePrice: (lineId: string, price: Money) =>
      apply((cart) => operations.setLinePrice(cart, lineId, price, asker(rightsNow().overridePrice))),
    clearLinePrice: (lineId: string) => apply((cart) => operations.clearLinePrice(cart, lineId)),
    setLineDiscount: (lineId: string, discount: Discount) =>
      apply((cart) => operations.setLineDiscount(cart, lineId, discount, asker(rightsNow().discount))),
    setInvoiceDiscount: (discount: Discount) =>
      apply((cart) => operations.setInvoiceDiscount(cart, discount, asker(rightsNow().discount))),
    setTier: (tier: PriceTier) => apply((cart) => operations.setTier(cart, tier)),
    clearCart(): void {
      apply((cart) => operations.clearCart(cart, state.plan.totals.grandTotal));
      update({ couponCode: "", allowExpired: false });
    },
    clearMultiplier: () => cartStep((cart) => ({ ...cart, multiplier: null })),

    setCouponCode: (code: string) => update({ couponCode: code }),
    applyCoupon: () => cartStep((cart) => ({ ...cart, couponCode: state.couponCode })),
    clearCoupon(): void {
      update({ couponCode: "" });
      cartStep((cart) => ({ ...cart, couponCode: null }));
    },
    setBurnRequest: (request: BurnRequest | null) => cartStep((cart) => ({ ...cart, burnRequest: request })),
    // Points held belong to one customer: a new customer starts without a burn.
    selectCustomer: (customer: CartCustomer | null) =>
      cartStep((cart) => ({ ...cart, customer, burnRequest: null })),
    /** The manager's switch for this sale; the screen asks for the manager before turning it on. */
    setAllowExpired: (allowed: boolean) => update({ allowExpired: allowed }),

    takeOnlineOrder,
    holdCart: holdCurrentCart,
    resumeHeld,
    dropHeld,
    reloadHeld,

    completeSale,
    startNewSale: () => update({ lastSale: null }),

    /** Tries the guard moments and the cart save that failed again now. */
    retryWrites: () => writes.retry(),
    /** Resolves once every write asked for so far has been tried. */
    writesDone: () => writes.settled(),
  };
}

export type SellingController<S> = ReturnType<typeof createSellingController<S>>;
