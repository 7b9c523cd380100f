// Every screen that shows held carts (the till in another window, the shift close) reads them again when
// told. The event reaches this window's listeners directly and other windows over a broadcast channel; a
// window ignores its own broadcasts, which it has already dispatched.
export const HELD_ORDERS_CHANGED = "wendrilo:held-orders-changed";

const THIS_WINDOW = crypto.randomUUID();

const channel = () => (typeof BroadcastChannel === "undefined" ? null : new BroadcastChannel(HELD_ORDERS_CHANGED));

export function announceHeldOrdersChanged(): void {
  window.dispatchEvent(new Event(HELD_ORDERS_CHANGED));
  const others = channel();
  others?.postMessage({ from: THIS_WINDOW });
  others?.close();
}

/** Calls the listener on each announcement from this window or another; answers the unsubscribe. */
export function onHeldOrdersChanged(listener: () => void): () => void {
  window.addEventListener(HELD_ORDERS_CHANGED, listener);
  const others = channel();
  others?.addEventListener("message", (event) => {
    if ((event as MessageEvent<{ from?: unknown }>).data?.from !== THIS_WINDOW) listener();
  });
  return () => {
    window.removeEventListener(HELD_ORDERS_CHANGED, listener);
    others?.close();
  };
}

/** How windows tell each other that the held carts changed; tests pass one of their own. */
export interface HeldOrdersSignal {
  announce(): void;
  /** Answers the unsubscribe. */
  subscribe(listener: () => void): () => void;
}

export const WINDOW_HELD_ORDERS_SIGNAL: HeldOrdersSignal = {
  announce: announceHeldOrdersChanged,
  subscribe: onHeldOrdersChanged,
};
