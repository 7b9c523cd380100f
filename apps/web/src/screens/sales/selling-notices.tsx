import { useTranslation } from "react-i18next";
import { Button, Notice } from "@wendrilo/ui";
import type { SellingSession } from "../../sales/use-cart";
import { redrawnOnChangeOf } from "./session-panel";

// What the cashier should know now: the last notice, expiry warnings, parts that could not be read, and a
// typed price waiting for its approver. A line short of stock says so in the cart.
function SellingNoticesView<S>({ session }: { session: SellingSession<S> }) {
  const { t } = useTranslation();
  const { notice, expiredWarnings, impaired, impairedRows, priceApproval, unsavedGuardMoments, controller } = session;
  return (
    <div className="wn-notices">
      {notice ? (
        <Notice tone="error">
          {t(notice.key, notice.values)}
          <Button variant="quiet" onClick={controller.dismissNotice} aria-label={t("sales.dismiss")}>
            ×
          </Button>
        </Notice>
      ) : null}
      {expiredWarnings.map((w) => (
        <Notice key={`expired-${w.productUid}`} tone="warning">
          {t("sales.expired", { name: w.productName })}
        </Notice>
      ))}
      {impaired.size > 0 ? (
        <Notice tone="warning" className="wn-impaired" data-impaired={[...impaired].join(" ")}>
          {t("sales.impairedPart", { parts: [...impaired].map((part) => t(`sales.parts.${part}`)).join("، ") })}
          {impaired.has("guardEvents") || impaired.has("openCart") ? (
            <Button variant="quiet" onClick={controller.retryWrites}>
              {t("sales.retry")}
            </Button>
          ) : null}
        </Notice>
      ) : null}
      {impairedRows.length > 0 ? (
        <Notice tone="warning" className="wn-impaired">
          {t("sales.impairedRows", { count: impairedRows.length })}
        </Notice>
      ) : null}
      {priceApproval.status === "waiting" ? <Notice>{t("sales.approvalWait")}</Notice> : null}
      {unsavedGuardMoments > 0 ? <Notice tone="warning">{t("sales.unsavedGuard")}</Notice> : null}
    </div>
  );
}

export const SellingNotices = redrawnOnChangeOf(SellingNoticesView, (s) => [
  s.notice,
  s.expiredWarnings,
  s.impaired,
  s.impairedRows,
  s.priceApproval,
  s.unsavedGuardMoments,
  s.controller,
]);
