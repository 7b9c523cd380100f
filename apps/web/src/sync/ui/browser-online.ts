import { useSyncExternalStore } from "react";

const subscribe = (change: () => void) => {
  window.addEventListener("online", change);
  window.addEventListener("offline", change);
  return () => {
    window.removeEventListener("online", change);
    window.removeEventListener("offline", change);
  };
};

/** The browser's online flag, followed as it changes. */
export const useBrowserOnline = (): boolean =>
  useSyncExternalStore(subscribe, () => navigator.onLine, () => true);
