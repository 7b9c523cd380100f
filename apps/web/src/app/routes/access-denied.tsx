import { Actions, Button, Notice, PageHeader } from "@wendrilo/ui";
import { useTranslation } from "react-i18next";
import type { Right } from "../../staff/rights";
import { navigate } from "./navigate";

export function AccessDenied({ title, missing }: { title: string; missing: Right }) {
  const { t } = useTranslation();
  return (
    <section className="wn-denied" aria-labelledby="wn-screen-title">
      <PageHeader title={title} />
      <Notice tone="error">{t(`denied.${missing}`)}</Notice>
      <Actions>
        <Button variant="primary" onClick={() => navigate("home")}>
          {t("app.backHome")}
        </Button>
      </Actions>
    </section>
  );
}
