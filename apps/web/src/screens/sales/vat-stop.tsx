// A Saudi shop without a VAT number cannot issue a lawful invoice, so the till does not sell; it says
// why and how to resume.
import { useTranslation } from "react-i18next";
import { Button } from "@wendrilo/ui";
import { navigate } from "../../app/routes/navigate";

export function VatStop() {
  const { t } = useTranslation();
  return (
    <section role="alert" aria-labelledby="wn-vat-stop" className="wn-vat-stop">
      <h1 id="wn-vat-stop">{t("zatca.stop.title")}</h1>
      <p>{t("zatca.stop.why")}</p>
      <ol>
        <li>{t("zatca.stop.step1")}</li>
        <li>{t("zatca.stop.step2")}</li>
        <li>{t("zatca.stop.step3")}</li>
      </ol>
      <Button variant="primary" onClick={() => navigate("settings")}>
        {t("zatca.stop.open")}
      </Button>
    </section>
  );
}
