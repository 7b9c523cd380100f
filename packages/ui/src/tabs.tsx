import { useRef, type KeyboardEvent, type ReactNode } from "react";

export interface TabItem {
  readonly id: string;
  readonly label: ReactNode;
}

export interface TabsProps {
  readonly tabs: readonly TabItem[];
  readonly selected: string;
  readonly onSelect: (id: string) => void;
  /** The list's name, when the screen's heading does not already say what the tabs choose between. */
  readonly label?: string;
  /** Prefix of the tabs' ids ("wn-tab-<id>"), which a panel elsewhere may be labelled by. */
  readonly idPrefix?: string;
  /** The selected tab's panel; left out when the screen draws the panel itself. */
  readonly children?: ReactNode;
}

/** The tab an arrow, Home or End key goes to from the one at index; null for any other key. */
export function tabAfterKey(key: string, index: number, count: number, rtl: boolean): number | null {
  if (count === 0) return null;
  if (key === "Home") return 0;
  if (key === "End") return count - 1;
  const forward = rtl ? "ArrowLeft" : "ArrowRight";
  const backward = rtl ? "ArrowRight" : "ArrowLeft";
  if (key === forward) return (index + 1) % count;
  if (key === backward) return (index - 1 + count) % count;
  return null;
}

// Tabs with one stop for Tab (the selected one): the arrows move along them in reading order, so in a
// right-to-left page ArrowLeft goes to the next; moving selects, as a screen's tabs show their panel at once.
export function Tabs({ tabs, selected, onSelect, label, idPrefix = "wn-tab", children }: TabsProps) {
  const list = useRef<HTMLDivElement>(null);
  // A selection that names no tab still leaves the first one reachable.
  const current = Math.max(0, tabs.findIndex((tab) => tab.id === selected));
  const move = (event: KeyboardEvent<HTMLDivElement>) => {
    const rtl = event.currentTarget.closest("[dir]")?.getAttribute("dir") === "rtl";
    const next = tabAfterKey(event.key, current, tabs.length, rtl);
    if (next === null) return;
    event.preventDefault();
    onSelect(tabs[next]!.id);
    list.current?.querySelectorAll<HTMLButtonElement>("[role=tab]")[next]?.focus();
  };
  const strip = (
    <div role="tablist" aria-label={label} className="wn-tabs" ref={list} onKeyDown={move}>
      {tabs.map((tab, index) => (
        <button
          key={tab.id}
          type="button"
          role="tab"
          id={`${idPrefix}-${tab.id}`}
          aria-selected={tab.id === selected}
          aria-controls={children === undefined ? undefined : `${idPrefix}-panel`}
          tabIndex={index === current ? 0 : -1}
          className="wn-tab"
          onClick={() => onSelect(tab.id)}
        >
          {tab.label}
        </button>
      ))}
    </div>
  );
  if (children === undefined) return strip;
  return (
    <>
      {strip}
      <div role="tabpanel" id={`${idPrefix}-panel`} aria-labelledby={`${idPrefix}-${selected}`} className="wn-tab-panel">
        {children}
      </div>
    </>
  );
}
