// Work that can wait for the screen: a scanned line is drawn first, its bookkeeping follows.

/** Runs a task once the frame being prepared has been painted. */
export type AfterPaint = (task: () => void) => void;

/** A hidden page paints no frames: the task then waits no longer than this. */
const LATEST_MS = 50;

/** After the next painted frame, or after LATEST_MS where no frame comes; on the next turn where nothing paints. */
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
  // The frame's callbacks run before its paint: the task goes on the turn after it.
  requestAnimationFrame(() => setTimeout(once, 0));
};
