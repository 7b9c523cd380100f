// Hand-typed prices need someone entitled to approve them before the sale is posted. Approval travels
// with the invoice lines, so each approver must be provably signed in on this till (their attestation).
import type { CartLine } from "./cart";

export type ApprovalWait = "no_session" | "not_approver" | "offline_sign_in";

export type PriceApproval =
  | { readonly status: "not_needed" }
  | { readonly status: "waiting"; readonly reason: ApprovalWait }
  /** The approver of each line, in line order (null for lines without a typed price). */
  | {
      readonly status: "approved";
      readonly approvers: readonly string[];
      readonly lineApprovers: readonly (string | null)[];
    };

export interface ApprovalChecks {
  /** Whether the staff member may change products and prices now. */
  readonly holdsRight: (staffUid: string) => boolean;
  /**
   * Whether the staff member holds a stored attestation that covers this moment for writing
   * invoice_items.approved_by_staff_uid.
   */
  readonly attested: (staffUid: string) => boolean;
}

/**
 * Each typed price is approved by its typist when they hold the right to change prices, else by the signed-in
 * staff member when they hold it; having typed a price is never enough by itself.
 */
export function approvePrices(
  lines: readonly Pick<CartLine, "priceTypedByHand" | "priceTypedByStaffUid">[],
  signedIn: string | null,
  { holdsRight, attested }: ApprovalChecks,
): PriceApproval {
  if (!lines.some((line) => line.priceTypedByHand)) return { status: "not_needed" };
  if (signedIn === null) return { status: "waiting", reason: "no_session" };

  const lineApprovers: (string | null)[] = [];
  for (const line of lines) {
    const typist = line.priceTypedByStaffUid;
    if (!line.priceTypedByHand) lineApprovers.push(null);
    else if (typist !== null && holdsRight(typist)) lineApprovers.push(typist);
    else if (holdsRight(signedIn)) lineApprovers.push(signedIn);
    else return { status: "waiting", reason: "not_approver" };
  }
  const approvers = [...new Set(lineApprovers.filter((uid) => uid !== null))];
  if (!approvers.every(attested)) return { status: "waiting", reason: "offline_sign_in" };
  return { status: "approved", approvers, lineApprovers };
}
