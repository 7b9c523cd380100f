// The rules route: what the till was taught to watch, and what it found.
import { PageHeader } from "@wendrilo/ui";
import { useMemo, useRef } from "react";
import { useTranslation } from "react-i18next";
import { useLiveController, useShopCurrency, useStoreScreen } from "../../app/shop/use-store-screen";
import { useSession } from "../../cloud/session/session-provider";
import { formatMinor } from "../../i18n/number-format";
import { ruleSentence } from "../../shop-rules/rule-sentence";
import type { RuleTemplate } from "../../shop-rules/rule-templates";
import { createRulesController } from "../../shop-rules/rules-controller";
import { RulesView } from "./rules-view";

export default function RulesScreen() {
  const { t, i18n } = useTranslation();
  const { handle, context, guard, notifyLocalChange, revision } = useStoreScreen();
  const { client } = useSession();
  const currency = useShopCurrency();
  // The words of whoever saves, in the language shown at that moment.
  const words = useRef({ t, language: i18n.language, currency: currency ?? "" });
  words.current = { t, language: i18n.language, currency: currency ?? "" };
  const controller = useMemo(
    () =>
      createRulesController({
        db: handle.driver,
        context,
        guard,
        describe: (template: RuleTemplate, label: string) => {
          const { t: say, language, currency: shown } = words.current;
          const amount = (minor: number) => `${formatMinor(minor, language)} ${say(`reports.currency.${shown}`, { defaultValue: shown })}`;
          return { sentence: ruleSentence(template, label, (key, values) => say(key, values), amount), language };
        },
        online: () => navigator.onLine,
        parseSentence: (text) => client.rules.parse({ text }),
        onLocalChange: notifyLocalChange,
      }),
    [handle, context, guard, client, notifyLocalChange],
  );
  useLiveController(controller, revision);
  return (
    <section aria-labelledby="wn-screen-title">
      <PageHeader title={t("routes.rules")} />
      <RulesView controller={controller} />
    </section>
  );
}
