import { Button, Notice } from "@wendrilo/ui";
import { useTranslation } from "react-i18next";
import { useCashierLanguage } from "../../i18n/language-provider";
import { language, LANGUAGES, normaliseLanguage } from "../../i18n/languages";
import { FailureLine } from "../failure-line";

// One button per language, each written in its own language and direction.
export function CashierLanguagePicker({ staffUid }: { staffUid: string | null }) {
  const { t, i18n } = useTranslation();
  const cashier = useCashierLanguage();
  const current = normaliseLanguage(i18n.language);
  return (
    <div className="wn-language-picker" role="group" aria-label={t("lock.cashierLanguage")}>
      {LANGUAGES.map((option) => (
        <Button
          key={option.code}
          className="wn-language"
          lang={option.code}
          dir={option.dir}
          aria-pressed={option.code === current}
          onClick={() => void cashier.choose(option.code, staffUid ?? undefined)}
        >
          {option.nativeName}
        </Button>
      ))}
      {language(current).review === "draft" ? <Notice tone="warning">{t("lock.draftNotice")}</Notice> : null}
      <FailureLine text={cashier.loadFailed ? t("lock.loadFailed") : null} />
    </div>
  );
}
