import { Actions, Button } from "@wendrilo/ui";
import { useTranslation } from "react-i18next";
import { FullScreen } from "./full-screen";

export function CountryGate(props: { state: "asking" | "unreachable"; shopId: string; onRetry: () => void; onSignOut: () => void }) {
  const { t } = useTranslation();
  return (
    <FullScreen title={t("gates.countryTitle")}>
      <p>{t("gates.countryWhy")}</p>
      <p role="status">{props.state === "asking" ? t("gates.countryAsking") : t("gates.countryUnreachable")}</p>
      <p>
        {t("gates.shopId")} 
        <bdi dir="ltr">{props.shopId}</bdi>
      </p>
      <Actions>
        <Button variant="primary" onClick={props.onRetry} disabled={props.state === "asking"}>
          {t("app.tryAgain")}
        </Button>
        <Button onClick={props.onSignOut}>{t("gates.signOutAgain")}</Button>
      </Actions>
    </FullScreen>
  );
}
