// Settings → about: what support needs to know, and a copy of it as text.
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { useLoad } from "./use-load";
import { Actions, Button, Field } from "@wendrilo/ui";
import { DateTimeText } from "../../i18n/shown-text";

export interface AboutFacts {
  readonly version: string;
  readonly deviceId: string;
  readonly hardwareId: string;
  readonly installationId: string;
  readonly storageMode: string;
  readonly storageFile: string;
  /** ISO-8601, or null before the first sync. */
  readonly lastSync: string | null;
  readonly shopId: string;
}

const ORDER = ["version", "shopId", "deviceId", "hardwareId", "installationId", "storageMode", "storageFile", "lastSync"] as const;

/** The diagnostics as plain text, one "name: value" line each, in English for support. */
export function diagnosticsText(facts: AboutFacts): string {
  return ORDER.map((name) => `${name}: ${facts[name] ?? "-"}`).join("\n");
}

export function AboutSection({ load, copy }: { load: () => Promise<AboutFacts>; copy: (text: string) => Promise<void> }) {
  const { t } = useTranslation();
  const id = useId();
  const [loaded] = useLoad(load);
  const [status, setStatus] = useState("");
  if (loaded.state === "loading") return <p role="status">{t("settings.loading")}</p>;
  if (loaded.state === "failed") return <p role="alert">{t("settings.loadFailed")}</p>;
  const facts = loaded.value;
  const text = diagnosticsText(facts);
  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section">
      <h2 id={`${id}-title`}>{t("settings.sections.about")}</h2>
      <dl className="wn-facts">
        {ORDER.map((name) => (
          <div key={name}>
            <dt>{t(`settings.about.${name}`)}</dt>
            {/* The last sync in the till's time; the copied text keeps the stamp support reads. */}
            <dd dir="ltr">{name === "lastSync" && facts.lastSync ? <DateTimeText at={facts.lastSync} /> : facts[name] || "—"}</dd>
          </div>
        ))}
      </dl>
      <Field label={t("settings.about.diagnostics")}>{(ids) => <textarea {...ids} readOnly dir="ltr" rows={ORDER.length} value={text} />}</Field>
      <Actions>
        <Button
          onClick={() =>
            copy(text).then(
              () => setStatus(t("settings.about.copied")),
              () => setStatus(t("settings.about.copyFailed")),
            )
          }
        >
          {t("settings.about.copy")}
        </Button>
      </Actions>
      <p role="status">{status}</p>
    </section>
  );
}
