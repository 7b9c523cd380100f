// Settings → language: the product language of this device, Arabic or English.
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { useLanguage } from "../../i18n/language-provider";
import { language, type ProductLanguage } from "../../i18n/languages";
import { Button, Notice } from "@wendrilo/ui";

const PRODUCT_LANGUAGES: readonly ProductLanguage[] = ["ar", "en"];

export function LanguageSection() {
  const { t } = useTranslation();
  const id = useId();
  const { product, setProductLanguage } = useLanguage();
  const [notStored, setNotStored] = useState(false);
  const choose = (code: ProductLanguage) => {
    setProductLanguage(code).then((stored) => setNotStored(!stored), () => setNotStored(true));
  };
  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section">
      <h2 id={`${id}-title`}>{t("settings.sections.language")}</h2>
      <div className="wn-choices" role="group" aria-labelledby={`${id}-title`}>
        {PRODUCT_LANGUAGES.map((code) => (
          <Button key={code} large lang={code} dir={language(code).dir} aria-pressed={product === code} onClick={() => choose(code)}>
            {language(code).nativeName}
          </Button>
        ))}
      </div>
      {notStored ? <Notice tone="warning">{t("settings.language.notStored")}</Notice> : null}
    </section>
  );
}
