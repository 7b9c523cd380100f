import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { Tone } from "./notice";

interface Toast {
  readonly id: number;
  readonly text: string;
  readonly tone: Tone;
}

export interface Toasts {
  /** Shows a short message that goes by itself. */
  show(text: string, tone?: Tone): void;
}

const ToastContext = createContext<Toasts | null>(null);

/** How long a toast stays, in ms. */
export const TOAST_MS = 5000;
// More than this at once would push the page away: the oldest go first.
const MOST = 4;

// The one region that toasts are read out from: polite, so a toast never cuts into what is being read.
// It is in the page from the start, as a live region added later is not always heard.
export function ToastProvider({ children, dismissLabel }: { children: ReactNode; dismissLabel: string }) {
  const [toasts, setToasts] = useState<readonly Toast[]>([]);
  const next = useRef(0);
  const timers = useRef(new Map<number, ReturnType<typeof setTimeout>>());
  const dismiss = useCallback((id: number) => {
    clearTimeout(timers.current.get(id));
    timers.current.delete(id);
    setToasts((shown) => shown.filter((toast) => toast.id !== id));
  }, []);
  const show = useCallback(
    (text: string, tone: Tone = "info") => {
      const id = (next.current += 1);
      setToasts((shown) => [...shown, { id, text, tone }].slice(-MOST));
      timers.current.set(
        id,
        setTimeout(() => dismiss(id), TOAST_MS),
      );
    },
    [dismiss],
  );
  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach((timer) => clearTimeout(timer));
  }, []);
  const value = useMemo(() => ({ show }), [show]);
  return (
    <ToastContext.Provider value={value}>
      {children}
      <div className="wn-toasts" role="status" aria-live="polite">
        {toasts.map((toast) => (
          <div key={toast.id} className="wn-toast" data-tone={toast.tone}>
            <span>{toast.text}</span>
            <button type="button" className="wn-button wn-quiet" aria-label={dismissLabel} onClick={() => dismiss(toast.id)}>
              ×
            </button>
          </div>
        ))}
      </div>
    </ToastContext.Provider>
  );
}

export function useToasts(): Toasts {
  const toasts = useContext(ToastContext);
  if (!toasts) throw new Error("useToasts needs a ToastProvider above it");
  return toasts;
}
