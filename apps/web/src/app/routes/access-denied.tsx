import { useTranslation } from "react-i18next";
import type { Right } from "../../staff/rights";
import { navigate } from "./navigate";

export function AccessDenied({ title, missing }: { title: string; missing: Right }) {
  const { t } = useTranslation();
  return (
    <section className="wn-denied" aria-labelledby="wn-screen-title">
      <h1 id="wn-screen-title">{title}</h1>
      <p role="alert">{t(`denied.${missing}`)}</p>
      <button type="button" className="wn-button wn-primary" onClick={() => navigate("home")}>
        {t("app.backHome")}
      </button>
    </section>
  );
}
