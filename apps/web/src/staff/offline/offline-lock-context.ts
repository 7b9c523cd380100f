// The page's offline lock for the screens that edit what it keeps (the staff sign-in settings).
import { createContext, useContext } from "react";
import type { OfflineLock } from "./offline-lock";

export const OfflineLockContext = createContext<OfflineLock | null>(null);

export const useOfflineLock = (): OfflineLock | null => useContext(OfflineLockContext);
