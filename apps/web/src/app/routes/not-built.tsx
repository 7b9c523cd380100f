import { useTranslation } from "react-i18next";

// A route whose screen has not been built yet still opens, with its title.
export function NotBuilt({ title }: { title: string }) {
  const { t } = useTranslation();
  return (
    <section aria-labelledby="wn-screen-title">
      <h1 id="wn-screen-title">{title}</h1>
      <p>{t("app.notBuilt")}</p>
    </section>
  );
}
