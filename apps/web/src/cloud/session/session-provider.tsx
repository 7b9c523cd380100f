import { createContext, useContext, useEffect, useMemo, useReducer, useRef, useState, type ReactNode } from "react";
import type { ApiClient } from "../client";
import type { DevicePurge, EraseState } from "../../local-db/purge";
import type { HardwareIdCell } from "../hardware-id";
import type { AuthMethods } from "../schemas";
import { refreshShopFacts } from "../shop-facts";
import { browserStores, type SessionStores } from "../storage";
import { createSessionController, type SessionController } from "./controller";
import { LOADING, sessionReducer, type SessionState } from "./state";

export interface SessionContextValue extends Omit<SessionController, "start" | "client"> {
  state: SessionState;
  client: ApiClient;
  authMethods: AuthMethods | null;
  phoneGate: boolean;
  setPhoneGate: (on: boolean) => void;
  eraseState: EraseState;
}

const SessionContext = createContext<SessionContextValue | null>(null);

export interface SessionProviderProps {
  children: ReactNode;
  storage?: SessionStores;
  client?: ApiClient;
  purge: DevicePurge;
  /** The machine's fingerprint, as the host runtime reports it. */
  hardwareId?: Pick<HardwareIdCell, "current">;
}

export function SessionProvider({ children, storage, client, purge, hardwareId }: SessionProviderProps) {
  const [state, dispatch] = useReducer(sessionReducer, LOADING);
  const [phoneGate, setPhoneGate] = useState(false);
  const [eraseState, setEraseState] = useState<EraseState>("idle");
  const [authMethods, setAuthMethods] = useState<AuthMethods | null>(null);
  const [stores] = useState(() => storage ?? browserStores());
  const [controller] = useState(() =>
    createSessionController({
      stores,
      purge,
      dispatch,
      onPhoneGate: setPhoneGate,
      onEraseState: setEraseState,
      client,
      hardwareId,
    }),
  );

  useEffect(() => {
    void controller.start();
  }, [controller]);

  const askedMethods = useRef(false);
  useEffect(() => {
    if (state.status !== "signed_out" || askedMethods.current) return;
    askedMethods.current = true;
    controller.client.auth.methods().then(setAuthMethods, () => {});
  }, [state.status, controller]);

  // The account's own view of its shops: refreshes the shop facts and shows the phone gate.
  const signedIn = state.status === "ready" || state.status === "needs_tenant";
  useEffect(() => {
    if (!signedIn) return;
    const ask = () => {
      refreshShopFacts(controller.client, stores.local, state.tenantId).then(
        (me) => {
          if (me.account.phoneVerificationRequired) setPhoneGate(true);
        },
        () => {},
      );
    };
    ask();
    window.addEventListener("online", ask);
    return () => window.removeEventListener("online", ask);
  }, [signedIn, state.tenantId, controller, stores]);

  const value = useMemo<SessionContextValue>(() => {
    const { start: _start, client: own, ...operations } = controller;
    return { ...operations, state, client: own, authMethods, phoneGate, setPhoneGate, eraseState };
  }, [controller, state, authMethods, phoneGate, eraseState]);

  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}

export function useSession(): SessionContextValue {
  const value = useContext(SessionContext);
  if (!value) throw new Error("useSession must be used inside <SessionProvider>");
  return value;
}
