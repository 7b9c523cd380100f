// Why a transfer was not sent or received; nothing was written.

export type TransferRefusal =
  | "no_lines"
  | "invalid_qty"
  | "exceeds_stock"
  | "unknown_product"
  | "unknown_unit"
  | "same_branch"
  | "unknown_branch"
  | "unknown_transfer"
  | "not_for_this_branch"
  | "already_received";

export class TransferRefusedError extends Error {
  override readonly name = "TransferRefusedError";
  constructor(readonly code: TransferRefusal) {
    super(`transfer refused: ${code}`);
  }
}
