import { useTranslation } from "react-i18next";
import { FullScreen } from "./full-screen";

export function LoadingScreen() {
  const { t } = useTranslation();
  return (
    <FullScreen title={t("app.productName")}>
      <p role="status">{t("app.loading")}</p>
    </FullScreen>
  );
}
