import { PaymentTerminalError, type PaymentTerminal } from "./terminal";

interface SimulatorConfig {
  // Amounts (minor units) the simulated card issuer refuses; everything else is approved.
  declineAmounts?: number[];
}

function readConfig(config: unknown): SimulatorConfig {
  if (config === undefined || config === null) return {};
  const declineAmounts = (config as SimulatorConfig).declineAmounts;
  if (typeof config !== "object" || (declineAmounts !== undefined && !Array.isArray(declineAmounts))) {
    throw new PaymentTerminalError("invalid_config", "simulator config takes only declineAmounts: number[]");
  }
  return { declineAmounts };
}

// A terminal without a device, for training and for tills whose terminal is not connected yet.
export function createSimulatedTerminal(config: unknown): PaymentTerminal {
  const declined = new Set(readConfig(config).declineAmounts ?? []);
  let sequence = 0;
  return {
    adapter: "simulator",
    async charge({ amount, reference }) {
      if (!Number.isSafeInteger(amount) || amount <= 0) {
        return { status: "declined", reason: "invalid amount", reference };
      }
      if (declined.has(amount)) return { status: "declined", reason: "declined by issuer", reference };
      sequence += 1;
      return { status: "approved", authorisationCode: `SIM${String(sequence).padStart(6, "0")}`, reference };
    },
  };
}
