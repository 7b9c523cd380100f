import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import { logWarning } from "../common/log";
import { NO_CAPABILITIES, type Capabilities } from "./capabilities";
import type { HostRuntime } from "./host-runtime";
import { resolveHostRuntime } from "./resolve-runtime";

export interface HostRuntimeState {
  runtime: HostRuntime | null;
  capabilities: Readonly<Capabilities>;
}

const HostRuntimeContext = createContext<HostRuntimeState>({ runtime: null, capabilities: NO_CAPABILITIES });

// Offers the host runtime to every screen; until it resolves, screens see no capabilities.
export function HostRuntimeProvider(props: {
  children: ReactNode;
  resolve?: () => Promise<HostRuntime>;
  /** Hears the machine's fingerprint once the host has read it ("" when it cannot). */
  onHardwareId?: (id: string) => void;
}) {
  const { onHardwareId } = props;
  const resolve = props.resolve ?? resolveHostRuntime;
  const [runtime, setRuntime] = useState<HostRuntime | null>(null);
  useEffect(() => {
    let live = true;
    resolve().then(
      (resolved) => {
        if (live) setRuntime(resolved);
        // Cloud calls carry the machine's fingerprint once the host has read it; a host that
        // cannot read it leaves the header off.
        if (onHardwareId) resolved.platform.hardwareId?.get().then((id) => onHardwareId(id ?? ""), () => {});
      },
      (error: unknown) => logWarning("host runtime failed to resolve", error),
    );
    return () => {
      live = false;
    };
  }, [resolve, onHardwareId]);
  const state = { runtime, capabilities: runtime?.capabilities ?? NO_CAPABILITIES };
  return <HostRuntimeContext.Provider value={state}>{props.children}</HostRuntimeContext.Provider>;
}

export function useHostRuntime(): HostRuntimeState {
  return useContext(HostRuntimeContext);
}
