// Work that can wait for the screen: a scanned line is drawn first, its bookkeeping follows.

/** Runs a task once the frame being prepared has been painted, and the page has had its turn after it. */
export type AfterPaint = (task: () => void) => void;

/** A hidden page paints no frames: the task then waits no longer than this. */
const LATEST_MS = 100;

/**
 * At the start of the frame after the next one, or after LATEST_MS where no frame comes (a hidden page); on
 * the next turn where nothing paints.
 */
export const afterPaint: AfterPaint = (task) => {
  if (typeof requestAnimationFrame !== "function") {
    setTimeout(task, 0);
    return;
  }
  let ran = false;
  const once = () => {
    if (ran) return;
    ran = true;
    clearTimeout(latest);
    task();
  };
  const latest = setTimeout(once, LATEST_MS);
  // A frame's callbacks run before its paint, so the next frame's come too early: the one after it comes
  // once the line has been drawn and what waited for that paint has run.
  requestAnimationFrame(() => requestAnimationFrame(once));
};
