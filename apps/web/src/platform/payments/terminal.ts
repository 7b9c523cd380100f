// A card-payment terminal as the sales screen drives it; each adapter speaks to one kind of device.
export interface ChargeRequest {
  // Minor units of the currency.
  amount: number;
  currency: string;
  reference: string;
}

export type ChargeResult =
  | { status: "approved"; authorisationCode: string; reference: string }
  | { status: "declined"; reason: string; reference: string };

export interface PaymentTerminal {
  readonly adapter: string;
  charge(request: ChargeRequest): Promise<ChargeResult>;
}

export type TerminalFactory = (config: unknown) => PaymentTerminal | Promise<PaymentTerminal>;

export type PaymentTerminalErrorCode = "invalid_config" | "unknown_adapter";

export class PaymentTerminalError extends Error {
  override readonly name = "PaymentTerminalError";
  constructor(
    readonly code: PaymentTerminalErrorCode,
    message: string,
  ) {
    super(message);
  }
}
