// The offers screen's session outside React: the rules, the coupons and the loyalty settings, with the
// writes made through the offers store and the shop's settings. Lists are read again after every write.
import { logWarning } from "../common/log";
import { observableState, runWrite, type WriteSteps } from "../common/observable-state";
import { newUlid } from "../common/ulid";
import type { StoreWriteContext } from "../local-db/repository/store-writes";
import type { Row, StatementDriver } from "../local-db/statement-driver";
import { readStoreSettings, writeStoreSettings } from "../receipts/store-settings";
import { readShopSettings } from "../sales/shop-settings";
import type { LoyaltySettings } from "../sales/loyalty";
import {
  deleteCoupon,
  deleteRule,
  listOffers,
  saveCoupon,
  saveRule,
  type CouponDraft,
  type PromotionRefusal,
  type RuleDraft,
} from "./promotion-writes";
import { guarded, type DeniedMessage, type WriteGuard } from "../staff/guard";

export type PromotionsMessage =
  | { readonly kind: "saved" | "deleted" }
  | { readonly kind: "refused"; readonly refusal: PromotionRefusal }
  | { readonly kind: "failed" }
  | DeniedMessage;

export interface PromotionsState {
  readonly status: "loading" | "ready" | "failed";
  readonly rules: readonly Row[];
  readonly coupons: readonly Row[];
  readonly loyalty: LoyaltySettings | null;
  readonly busy: boolean;
  readonly message: PromotionsMessage | null;
}

export interface PromotionsDeps {
  readonly db: StatementDriver;
  readonly context: StoreWriteContext;
  readonly guard: WriteGuard;
  /** The shop's country as the account knows it, for the settings' defaults. */
  readonly country: string | null;
  readonly onLocalChange?: () => void;
}

const INITIAL: PromotionsState = { status: "loading", rules: [], coupons: [], loyalty: null, busy: false, message: null };

/** The loyalty settings as stored: whole numbers, points earned per that many minor units spent. */
export function loyaltyEntries(settings: LoyaltySettings): [string, string][] {
  return [
    ["loyalty.enabled", settings.enabled ? "true" : "false"],
    ["loyalty.minor_units_per_point", String(settings.minorUnitsPerPoint)],
    ["loyalty.point_value", String(settings.pointValue)],
    ["loyalty.min_redeem_points", String(settings.minRedeemPoints)],
  ];
}

const validLoyalty = (s: LoyaltySettings) =>
  Number.isSafeInteger(s.minorUnitsPerPoint) && s.minorUnitsPerPoint >= 1 &&
  Number.isSafeInteger(s.pointValue) && s.pointValue >= 1 &&
  Number.isSafeInteger(s.minRedeemPoints) && s.minRedeemPoints >= 0;

export function createPromotionsController(deps: PromotionsDeps) {
  const { db, context } = deps;
  const state = observableState(INITIAL);

  async function refresh(): Promise<void> {
    try {
      const [rules, coupons, values] = await Promise.all([
        listOffers(db, context.tenantId, "discounts"),
        listOffers(db, context.tenantId, "coupons"),
        readStoreSettings(db, context.tenantId),
      ]);
      state.set({ status: "ready", rules, coupons, loyalty: readShopSettings(values, deps.country)?.loyalty ?? null });
    } catch (error) {
      logWarning("the offers could not be read", error);
      state.set({ status: "failed" });
    }
  }

  const steps: WriteSteps<PromotionsMessage> = {
    failed: { kind: "failed" },
    what: "an offers write",
    wrote: (m) => m.kind === "saved" || m.kind === "deleted",
    onLocalChange: deps.onLocalChange,
    refresh,
  };
  // Offers, coupons and the loyalty scheme all need the one right.
  const act = (write: () => Promise<PromotionsMessage>) => runWrite(state, steps, () => guarded(deps.guard, "editPromotions", write));

  const saved = (result: { ok: true } | { ok: false; refusal: PromotionRefusal }): PromotionsMessage =>
    result.ok ? { kind: "saved" } : { kind: "refused", refusal: result.refusal };
  const deleted = (gone: boolean): PromotionsMessage => (gone ? { kind: "deleted" } : { kind: "refused", refusal: "NOT_FOUND" });

  return {
    getState: () => state.get(),
    subscribe: state.subscribe,
    dispose: state.dispose,
    refresh,
    saveRule: (draft: RuleDraft) => act(async () => saved(await saveRule(db, context, draft))),
    deleteRule: (uid: string) => act(async () => deleted(await deleteRule(db, context, uid))),
    saveCoupon: (draft: CouponDraft) => act(async () => saved(await saveCoupon(db, context, draft))),
    deleteCoupon: (uid: string) => act(async () => deleted(await deleteCoupon(db, context, uid))),
    saveLoyalty: (settings: LoyaltySettings) =>
      act(async () => {
        if (!validLoyalty(settings)) return { kind: "refused", refusal: "INVALID" };
        const now = (context.now ?? (() => new Date()))().toISOString();
        await writeStoreSettings(db, loyaltyEntries(settings), { tenantId: context.tenantId, now, newUid: context.newId ?? (() => newUlid()) });
        return { kind: "saved" };
      }),
  };
}

export type PromotionsController = ReturnType<typeof createPromotionsController>;
