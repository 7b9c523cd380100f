import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useLanguage } from "../../i18n/language-provider";

interface HeaderProps {
  shopName: string | null;
  staffName: string;
  syncBadge?: ReactNode;
  onLock: () => void;
}

export function Header({ shopName, staffName, syncBadge, onLock }: HeaderProps) {
  const { t } = useTranslation();
  const { product, setProductLanguage } = useLanguage();
  const other = product === "ar" ? "en" : "ar";
  return (
    <header className="wn-header">
      <span className="wn-brand">{t("app.productName")}</span>
      {shopName ? (
        <span className="wn-shop" aria-label={t("app.shop")}>
          <bdi>{shopName}</bdi>
        </span>
      ) : null}
      <span className="wn-staff" aria-label={t("app.staff")}>
        <bdi>{staffName}</bdi>
      </span>
      {syncBadge}
      {/* Named by the language it offers, in that language; what it does is its description. */}
      <button type="button" className="wn-button" lang={other} onClick={() => void setProductLanguage(other)} title={t("app.language")}>
        {other === "en" ? "English" : "العربية"}
      </button>
      <button type="button" className="wn-button" onClick={onLock}>
        {t("app.lock")}
      </button>
    </header>
  );
}
