import { useRef, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";

// A screen's tabs as a tab list: the arrow keys move along them (in reading order), Home and End jump.
export function ScreenTabs({ tabs, current, onChoose }: { tabs: readonly string[]; current: string; onChoose: (tab: string) => void }) {
  const { t, i18n } = useTranslation();
  const list = useRef<HTMLDivElement>(null);
  const rtl = i18n.dir(i18n.language) === "rtl";
  const move = (event: KeyboardEvent) => {
    const index = tabs.indexOf(current);
    const step = { ArrowRight: rtl ? -1 : 1, ArrowLeft: rtl ? 1 : -1 }[event.key];
    const next = step !== undefined ? (index + step + tabs.length) % tabs.length : event.key === "Home" ? 0 : event.key === "End" ? tabs.length - 1 : null;
    if (next === null) return;
    event.preventDefault();
    onChoose(tabs[next]!);
    list.current?.querySelectorAll<HTMLButtonElement>("[role=tab]")[next]?.focus();
  };
  return (
    <div role="tablist" className="wn-tabs" ref={list} onKeyDown={move}>
      {tabs.map((tab) => (
        <button
          key={tab}
          type="button"
          role="tab"
          id={`wn-tab-${tab}`}
          aria-selected={tab === current}
          tabIndex={tab === current ? 0 : -1}
          className="wn-button"
          onClick={() => onChoose(tab)}
        >
          {t(`tabs.${tab}`)}
        </button>
      ))}
    </div>
  );
}
