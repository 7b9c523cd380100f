// The settings list and the open section: a section the role may not use is listed as not permitted.
import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { SectionAccess, SectionName } from "./sections";
import "./settings.css";

export function SettingsFrame({ sections, render }: { sections: readonly SectionAccess[]; render: (name: SectionName) => ReactNode }) {
  const { t } = useTranslation();
  const id = useId();
  const [open, setOpen] = useState<SectionName | null>(sections[0]?.name ?? null);
  const current = sections.find((section) => section.name === open) ?? null;
  const panel = useRef<HTMLDivElement>(null);
  const chosen = useRef(false);
  // A section chosen from the list is brought into view when it is not, and its heading takes the focus, so the person
  // sees (and a screen reader says) what opened; the first one shown on arrival leaves the focus alone.
  useEffect(() => {
    if (!chosen.current) return;
    const top = panel.current;
    // Beside the list the section opens at the top; on a narrow window it opens under the list.
    const at = top?.getBoundingClientRect().top ?? 0;
    if (at < 0 || at > window.innerHeight / 2) top?.scrollIntoView?.({ block: "start" });
    const heading = top?.querySelector<HTMLElement>("h2");
    if (!heading) return;
    heading.tabIndex = -1;
    heading.focus({ preventScroll: true });
  }, [open]);
  const choose = (name: SectionName) => {
    chosen.current = true;
    setOpen(name);
  };
  return (
    <div className="wn-settings">
      <nav aria-label={t("settings.listLabel")} className="wn-settings-list">
        <ul>
          {sections.map((section) => (
            <li key={section.name}>
              <button
                type="button"
                aria-current={section.name === open ? "true" : undefined}
                aria-controls={`${id}-panel`}
                data-section={section.name}
                onClick={() => choose(section.name)}
              >
                {t(`settings.sections.${section.name}`)}
                {section.permitted ? null : <span className="wn-muted"> — {t("settings.notPermitted")}</span>}
              </button>
            </li>
          ))}
        </ul>
      </nav>
      <div id={`${id}-panel`} ref={panel} className="wn-settings-panel" aria-live="polite">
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
