// The hub panel: this till serves the shop's other tills. It redraws from each new settings view.
import { observableState, type ObservableState } from "../common/observable-state";
import { oneAtATime } from "./one-at-a-time";
import type { HubSettingsView, PairingWindow } from "./answers";
import type { LanHubPort } from "./lan-hub-port";
import { refusal, text, type Notice } from "./panel-rules";

export interface HubPanelState {
  /** Null until the first settings view arrives (a failure leaves it so). */
  readonly view: HubSettingsView | null;
  /** The chosen interface address; empty when none is chosen. */
  readonly choice: string;
  readonly notice: Notice | null;
  readonly window: PairingWindow | null;
  readonly busy: boolean;
}

export interface HubPanelController {
  readonly state: ObservableState<HubPanelState>;
  load(): Promise<void>;
  choose(address: string): void;
  turnOn(): Promise<void>;
  turnOff(): Promise<void>;
  openPairing(): Promise<void>;
  revoke(deviceUid: string): Promise<void>;
}

export function createHubPanelController(port: Pick<LanHubPort, "settings" | "configure" | "openPairing" | "revokePairing">): HubPanelController {
  const state = observableState<HubPanelState>({ view: null, choice: "", notice: null, window: null, busy: false });

  const busy = (work: () => Promise<void>) => oneAtATime(state, work);

  async function configure(enabled: boolean, bind: string | null) {
    state.set({ notice: null, window: null });
    const outcome = await port.configure(enabled, bind);
    if (outcome.kind === "refused") state.set({ notice: refusal(outcome) });
    else state.set({ view: outcome.view });
  }

  return {
    state,
    async load() {
      const view = await port.settings();
      state.set({ view, choice: state.get().view === null ? (view.bind ?? "") : state.get().choice });
    },
    choose: (address) => state.set({ choice: address }),
    // An empty choice goes to the hub as it is: the hub refuses it with its own text.
    turnOn: () => busy(() => configure(true, state.get().choice)),
    // Turning off keeps the configured interface.
    turnOff: () => busy(() => configure(false, state.get().view?.bind ?? null)),
    openPairing: () =>
      busy(async () => {
        const window = await port.openPairing();
        state.set({ view: await port.settings(), ...(window ? { window } : {}) });
      }),
    revoke: (deviceUid) =>
      busy(async () => {
        const removed = await port.revokePairing(deviceUid);
        state.set({ notice: text(removed > 0 ? "hub.revoked" : "hub.revokeFailed") });
        state.set({ view: await port.settings() });
      }),
  };
}
