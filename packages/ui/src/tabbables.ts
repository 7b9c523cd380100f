const TABBABLE = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type=hidden])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[tabindex]",
].join(",");

// The elements Tab reaches inside a container, in document order (a negative tabindex is left out).
export function tabbablesIn(container: Element): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(TABBABLE)).filter((element) => element.tabIndex >= 0);
}

/** Where Tab (or Shift+Tab) must go to stay inside the container; null when the browser's own step stays inside. */
export function wrapTab(container: Element, backwards: boolean, active: Element | null): HTMLElement | null {
  const items = tabbablesIn(container);
  const first = items[0];
  const last = items[items.length - 1];
  if (!first || !last) return null;
  const inside = active !== null && container.contains(active);
  if (backwards && (!inside || active === first)) return last;
  if (!backwards && (!inside || active === last)) return first;
  return null;
}
