import { useTranslation } from "react-i18next";
import type { SellingSession } from "../../sales/use-cart";

// What the cashier should know now: the last notice, expiry warnings, parts that could not be read, and a
// typed price waiting for its approver. A line short of stock says so in the cart.
export function SellingNotices<S>({ session }: { session: SellingSession<S> }) {
  const { t } = useTranslation();
  const { notice, expiredWarnings, impaired, impairedRows, priceApproval, unsavedGuardMoments, controller } = session;
  return (
    <div className="wn-notices" aria-live="polite">
      {notice ? (
        <p className="wn-notice" role="alert">
          {t(notice.key, notice.values)}
          <button type="button" className="wn-link" onClick={controller.dismissNotice} aria-label={t("sales.dismiss")}>
            ×
          </button>
        </p>
      ) : null}
      {expiredWarnings.map((w) => (
        <p key={`expired-${w.productUid}`} className="wn-notice">
          {t("sales.expired", { name: w.productName })}
        </p>
      ))}
      {impaired.size > 0 ? (
        <p className="wn-impaired" data-impaired={[...impaired].join(" ")}>
          {t("sales.impairedPart", { parts: [...impaired].map((part) => t(`sales.parts.${part}`)).join("، ") })}
          {impaired.has("guardEvents") || impaired.has("openCart") ? (
            <button type="button" className="wn-link" onClick={controller.retryWrites}>
              {t("sales.retry")}
            </button>
          ) : null}
        </p>
      ) : null}
      {impairedRows.length > 0 ? <p className="wn-impaired">{t("sales.impairedRows", { count: impairedRows.length })}</p> : null}
      {priceApproval.status === "waiting" ? <p className="wn-notice">{t("sales.approvalWait")}</p> : null}
      {unsavedGuardMoments > 0 ? <p className="wn-notice">{t("sales.unsavedGuard")}</p> : null}
    </div>
  );
}
