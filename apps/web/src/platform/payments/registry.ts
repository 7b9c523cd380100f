import { lazily } from "../lazy";
import { PaymentTerminalError, type PaymentTerminal, type TerminalFactory } from "./terminal";

const ADAPTER_ID = /^[a-z][a-z0-9_]*$/;
const MAX_ADAPTER_ID = 40;

export interface PaymentTerminalRegistry {
  registerTerminalAdapter(id: string, factory: TerminalFactory): void;
  createTerminal(request: { adapter: string; config?: unknown }): Promise<PaymentTerminal>;
  adapterIds(): string[];
}

const loadSimulator = lazily(() => import("./simulator"));

export function createPaymentTerminalRegistry(): PaymentTerminalRegistry {
  const adapters = new Map<string, TerminalFactory>();
  const registry: PaymentTerminalRegistry = {
    registerTerminalAdapter(id, factory) {
      if (typeof id !== "string" || id.length > MAX_ADAPTER_ID || !ADAPTER_ID.test(id)) {
        throw new PaymentTerminalError("invalid_config", `terminal adapter id ${JSON.stringify(id)} is not valid`);
      }
      adapters.set(id, factory);
    },
    async createTerminal({ adapter, config }) {
      const factory = adapters.get(adapter);
      if (!factory) throw new PaymentTerminalError("unknown_adapter", `no terminal adapter "${adapter}"`);
      return factory(config);
    },
    adapterIds: () => [...adapters.keys()],
  };
  registry.registerTerminalAdapter("simulator", async (config) => (await loadSimulator()).createSimulatedTerminal(config));
  return registry;
}
