// The till panel: this till pairs with a hub by its typed address, after the cashier compares
// the hub's pin digits, and checks or forgets the hubs it is paired with.
import { observableState, type ObservableState } from "../common/observable-state";
import { oneAtATime } from "./one-at-a-time";
import type { PairedHub } from "./answers";
import { parseHubAddress, type HubAddress } from "./hub-address";
import type { LanHubPort } from "./lan-hub-port";
import { hubKey, refusal, text, type Notice } from "./panel-rules";

const DEFAULT_PORT = 7431;

export interface Probed extends HubAddress {
  readonly fingerprint: string;
  readonly pinDigits: string;
}

export interface TillPanelState {
  /** Null in the address phase; the probed hub in the compare phase. */
  readonly probed: Probed | null;
  readonly address: string;
  readonly code: string;
  readonly hostInvalid: boolean;
  readonly notice: Notice | null;
  readonly defaultPort: number;
  readonly hubs: readonly PairedHub[];
  /** Check and forget messages, by host + ":" + port. */
  readonly messages: Readonly<Record<string, Notice>>;
  readonly busy: boolean;
}

export interface TillPanelController {
  readonly state: ObservableState<TillPanelState>;
  load(): Promise<void>;
  setAddress(text: string): void;
  setCode(text: string): void;
  probe(): Promise<void>;
  confirm(): Promise<void>;
  reject(): void;
  check(hub: PairedHub): Promise<void>;
  forget(hub: PairedHub): Promise<void>;
}

type Port = Pick<LanHubPort, "settings" | "probe" | "pair" | "fetch" | "paired" | "unpair">;

export function createTillPanelController(port: Port, deviceUid: string): TillPanelController {
  const state = observableState<TillPanelState>({
    probed: null,
    address: "",
    code: "",
    hostInvalid: false,
    notice: null,
    defaultPort: DEFAULT_PORT,
    hubs: [],
    messages: {},
    busy: false,
  });

  const busy = (work: () => Promise<void>) => oneAtATime(state, work);

  const reloadList = async () => state.set({ hubs: await port.paired() });
  const say = (hub: PairedHub, notice: Notice) => state.set({ messages: { ...state.get().messages, [hubKey(hub)]: notice } });

  return {
    state,
    async load() {
      const [settings, hubs] = await Promise.allSettled([port.settings(), port.paired()]);
      if (settings.status === "fulfilled") state.set({ defaultPort: settings.value.defaultPort });
      if (hubs.status === "fulfilled") state.set({ hubs: hubs.value });
    },
    setAddress: (address) => state.set({ address, hostInvalid: false }),
    setCode: (code) => state.set({ code }),
    probe: () =>
      busy(async () => {
        const address = parseHubAddress(state.get().address, state.get().defaultPort);
        state.set({ notice: null, hostInvalid: address === null });
        if (!address) return;
        const outcome = await port.probe(address.host, address.port);
        if (outcome.kind === "refused") state.set({ notice: refusal(outcome) });
        else state.set({ probed: { ...address, fingerprint: outcome.fingerprint, pinDigits: outcome.pinDigits } });
      }),
    confirm: () =>
      busy(async () => {
        const { probed, code } = state.get();
        if (!probed || code.trim() === "") return;
        state.set({ notice: null });
        const outcome = await port.pair(probed.host, probed.port, code.trim(), deviceUid, probed.fingerprint);
        if (outcome.kind === "refused") return state.set({ notice: refusal(outcome) });
        state.set({ notice: text("till.paired", { name: outcome.hub.hubName }), probed: null, address: "", code: "" });
        await reloadList();
      }),
    reject: () => state.set({ probed: null, code: "", notice: null }),
    async check(hub) {
      say(hub, text("till.checking"));
      try {
        const outcome = await port.fetch(hub.host, hub.port, { method: "GET", path: "/api/lan/status", headers: [] });
        if (outcome.kind === "refused") say(hub, refusal(outcome));
        else if (outcome.status === 200) say(hub, text("till.checked", { name: hub.hubName }));
        else say(hub, text("till.checkedBadAnswer", { name: hub.hubName, status: outcome.status }));
        // A pairing that the fetch forgot disappears.
        await reloadList();
      } catch {
        // A rejected call shows nothing more.
        const { [hubKey(hub)]: _, ...rest } = state.get().messages;
        state.set({ messages: rest });
      }
    },
    forget: (hub) =>
      busy(async () => {
        await port.unpair(hub.host, hub.port);
        state.set({ notice: text("till.forgotten") });
        await reloadList();
      }),
  };
}
