import { Notice, PageHeader } from "@wendrilo/ui";
import { useTranslation } from "react-i18next";

// A route whose screen has not been built yet still opens, with its title.
export function NotBuilt({ title }: { title: string }) {
  const { t } = useTranslation();
  return (
    <section aria-labelledby="wn-screen-title">
      <PageHeader title={title} />
      <Notice>{t("app.notBuilt")}</Notice>
    </section>
  );
}
