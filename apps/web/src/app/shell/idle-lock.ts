// Locks the till after a stretch without a key press, a pointer or a touch.
const ACTIVITY = ["keydown", "pointerdown", "pointermove", "touchstart", "wheel"] as const;

export interface IdleClock {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export function watchIdle(target: Pick<EventTarget, "addEventListener" | "removeEventListener">, minutes: number, onIdle: () => void, clock: IdleClock = globalThis as IdleClock): () => void {
  if (!(minutes > 0)) return () => undefined;
  let timer: unknown;
  const arm = () => {
    clock.clearTimeout(timer);
    timer = clock.setTimeout(onIdle, minutes * 60_000);
  };
  for (const type of ACTIVITY) target.addEventListener(type, arm, { passive: true } as AddEventListenerOptions);
  arm();
  return () => {
    clock.clearTimeout(timer);
    for (const type of ACTIVITY) target.removeEventListener(type, arm);
  };
}
