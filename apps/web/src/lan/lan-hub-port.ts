// The LAN port: one object over the LAN commands of the desktop shell. Outside the
// desktop runtime there is none. Every answer is read at the edge (answers.ts).
import type { DesktopCommands, LanRequest } from "../platform/desktop/commands";
import type { GlobalScope } from "../platform/globals";
import { detectHost } from "../platform/host";
import { lazily } from "../platform/lazy";
import type {
  ConfigureOutcome,
  FetchOutcome,
  HubSettingsView,
  HubStatus,
  LanAnswer,
  LanCommand,
  PairedHub,
  PairingWindow,
  PairOutcome,
  ProbeOutcome,
} from "./answers";

export type { LanRequest };

export interface LanHubPort {
  settings(): Promise<HubSettingsView>;
  configure(enabled: boolean, bind: string | null): Promise<ConfigureOutcome>;
  openPairing(): Promise<PairingWindow | null>;
  revokePairing(deviceUid: string): Promise<number>;
  probe(host: string, port: number): Promise<ProbeOutcome>;
  pair(host: string, port: number, code: string, deviceUid: string, fingerprint: string): Promise<PairOutcome>;
  fetch(host: string, port: number, request: LanRequest): Promise<FetchOutcome>;
  paired(): Promise<PairedHub[]>;
  unpair(host: string, port: number): Promise<boolean>;
}

export type LanCommands = Pick<
  DesktopCommands,
  | "lanStatus"
  | "lanHubSettings"
  | "lanHubConfigure"
  | "lanPairingOpen"
  | "lanPairingRevoke"
  | "lanProbe"
  | "lanPair"
  | "lanFetch"
  | "lanPaired"
  | "lanUnpair"
>;

/** Imports the desktop bridge on demand, so a browser never loads it. */
export type LanLoader = () => Promise<LanCommands>;

export const loadBridgeCommands: LanLoader = async () => (await import("../platform/desktop/native")).desktopCommands;

// The answers' schemas come with zod, loaded by the first answer rather than with the page.
const loadAnswers = lazily(() => import("./answers"));
const readLanAnswer = async <C extends LanCommand>(command: C, answer: unknown): Promise<LanAnswer<C>> =>
  (await loadAnswers()).readLanAnswer(command, answer);

export function lanHubPort(commands: LanCommands): LanHubPort {
  return {
    settings: async () => readLanAnswer("wendrilo_lan_hub_settings", await commands.lanHubSettings()),
    configure: async (enabled, bind) => readLanAnswer("wendrilo_lan_hub_configure", await commands.lanHubConfigure(enabled, bind)),
    openPairing: async () => readLanAnswer("wendrilo_lan_pairing_open", await commands.lanPairingOpen()),
    revokePairing: async (deviceUid) => readLanAnswer("wendrilo_lan_pairing_revoke", await commands.lanPairingRevoke(deviceUid)),
    probe: async (host, port) => readLanAnswer("wendrilo_lan_probe", await commands.lanProbe(host, port)),
    pair: async (host, port, code, deviceUid, fingerprint) =>
      readLanAnswer("wendrilo_lan_pair", await commands.lanPair(host, port, code, deviceUid, fingerprint)),
    fetch: async (host, port, request) => readLanAnswer("wendrilo_lan_fetch", await commands.lanFetch(host, port, request)),
    paired: async () => readLanAnswer("wendrilo_lan_paired", await commands.lanPaired()),
    unpair: async (host, port) => readLanAnswer("wendrilo_lan_unpair", await commands.lanUnpair(host, port)),
  };
}

const isDesktop = (environment: GlobalScope) => detectHost(environment) === "desktop";

/** The LAN port, or null outside the desktop runtime. */
export async function loadLanHubPort(environment: GlobalScope = globalThis, loader: LanLoader = loadBridgeCommands): Promise<LanHubPort | null> {
  return isDesktop(environment) ? lanHubPort(await loader()) : null;
}

/** The hub status of this till's own hub: null when it is off; "unsupported" outside the desktop runtime. */
export async function readHubStatus(
  environment: GlobalScope = globalThis,
  loader: LanLoader = loadBridgeCommands,
): Promise<HubStatus | null | "unsupported"> {
  if (!isDesktop(environment)) return "unsupported";
  return readLanAnswer("wendrilo_lan_status", await (await loader()).lanStatus());
}
