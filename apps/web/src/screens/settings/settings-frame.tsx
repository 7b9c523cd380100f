// The settings list and the open section: a section the role may not use is listed as not permitted.
import { useId, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { SectionAccess, SectionName } from "./sections";

export function SettingsFrame({ sections, render }: { sections: readonly SectionAccess[]; render: (name: SectionName) => ReactNode }) {
  const { t } = useTranslation();
  const id = useId();
  const [open, setOpen] = useState<SectionName | null>(sections[0]?.name ?? null);
  const current = sections.find((section) => section.name === open) ?? null;
  return (
    <div className="wn-settings">
      <nav aria-label={t("settings.listLabel")} className="wn-settings-list">
        <ul>
          {sections.map((section) => (
            <li key={section.name}>
              <button
                type="button"
                className="wn-link"
                aria-current={section.name === open ? "true" : undefined}
                aria-controls={`${id}-panel`}
                data-section={section.name}
                onClick={() => setOpen(section.name)}
              >
                {t(`settings.sections.${section.name}`)}
                {section.permitted ? null : <span className="wn-detail"> — {t("settings.notPermitted")}</span>}
              </button>
            </li>
          ))}
        </ul>
      </nav>
      <div id={`${id}-panel`} className="wn-settings-panel" aria-live="polite">
        {current === null ? null : current.permitted ? (
          render(current.name)
        ) : (
          <section aria-labelledby={`${id}-denied`}>
            <h2 id={`${id}-denied`}>{t(`settings.sections.${current.name}`)}</h2>
            <p role="alert">{t("settings.notPermittedText")}</p>
          </section>
        )}
      </div>
    </div>
  );
}
