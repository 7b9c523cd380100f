// A row of tabs that arrow keys move along, as a tab list.
import type { KeyboardEvent } from "react";

export function Tabs<T extends string>({ tabs, current, label, onPick }: { tabs: readonly T[]; current: string; label: (tab: T) => string; onPick: (tab: T) => void }) {
  const onKey = (event: KeyboardEvent) => {
    const at = tabs.indexOf(current as T);
    // In a right-to-left page the arrow pointing left goes forward.
    const forward = document.dir === "rtl" ? "ArrowLeft" : "ArrowRight";
    const back = document.dir === "rtl" ? "ArrowRight" : "ArrowLeft";
    if (event.key === forward) onPick(tabs[(at + 1) % tabs.length]!);
    if (event.key === back) onPick(tabs[(at - 1 + tabs.length) % tabs.length]!);
  };
  return (
    <div role="tablist" className="wn-tabs" onKeyDown={onKey}>
      {tabs.map((tab) => (
        <button key={tab} type="button" role="tab" aria-selected={tab === current} tabIndex={tab === current ? 0 : -1} data-tab={tab} onClick={() => onPick(tab)}>
          {label(tab)}
        </button>
      ))}
    </div>
  );
}
