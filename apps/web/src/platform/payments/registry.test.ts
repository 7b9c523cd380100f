import { describe, expect, it } from "vitest";
import { createPaymentTerminalRegistry } from "./registry";
import { PaymentTerminalError, type PaymentTerminal } from "./terminal";

describe("payment terminal registry", () => {
  it.each(["", "Simulator", "1card", "card-reader", "a".repeat(41)])("refuses the adapter id %j", (id) => {
    const registry = createPaymentTerminalRegistry();
    expect(() => registry.registerTerminalAdapter(id, () => ({}) as PaymentTerminal)).toThrow(
      expect.objectContaining({ name: "PaymentTerminalError", code: "invalid_config" }),
    );
    expect(registry.adapterIds()).toEqual(["simulator"]);
  });

  it("hands the config to the adapter's factory", async () => {
    const registry = createPaymentTerminalRegistry();
    const seen: unknown[] = [];
    registry.registerTerminalAdapter(`a${"b".repeat(39)}`, (config) => {
      seen.push(config);
      return { adapter: "x" } as PaymentTerminal;
    });
    await registry.createTerminal({ adapter: `a${"b".repeat(39)}`, config: { port: "COM3" } });
    expect(seen).toEqual([{ port: "COM3" }]);
  });

  it("refuses an adapter nobody registered", async () => {
    const error = await createPaymentTerminalRegistry()
      .createTerminal({ adapter: "geidea" })
      .catch((e: unknown) => e);
    expect(error).toBeInstanceOf(PaymentTerminalError);
    expect(error).toMatchObject({ code: "unknown_adapter" });
  });

  it("offers the simulator from the start", async () => {
    const terminal = await createPaymentTerminalRegistry().createTerminal({
      adapter: "simulator",
      config: { declineAmounts: [666] },
    });
    await expect(terminal.charge({ amount: 1250, currency: "SAR", reference: "r1" })).resolves.toMatchObject({
      status: "approved",
      reference: "r1",
    });
    await expect(terminal.charge({ amount: 666, currency: "SAR", reference: "r2" })).resolves.toMatchObject({
      status: "declined",
    });
    await expect(
      createPaymentTerminalRegistry().createTerminal({ adapter: "simulator", config: { declineAmounts: 5 } }),
    ).rejects.toMatchObject({ code: "invalid_config" });
  });
});
