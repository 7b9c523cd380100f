// Hand-typed prices need someone entitled to approve them before the sale is posted. Approval travels
// with the invoice lines, so each approver must be provably signed in on this till (their attestation).
import type { CartLine } from "./cart";

export interface ApprovalSession {
  readonly staffUid: string;
  /** The role may change products and prices. */
  readonly mayChangeProducts: boolean;
}

export type PriceApproval =
  | { readonly status: "not_needed" }
  | { readonly status: "waiting"; readonly reason: "no_session" | "not_approver" | "offline_sign_in" }
  /** The approver of each line, in line order (null for lines without a typed price). */
  | {
      readonly status: "approved";
      readonly approvers: readonly string[];
      readonly lineApprovers: readonly (string | null)[];
    };

/**
 * @param attested whether the staff member holds a stored attestation that covers this moment for writing
 *   invoice_items.approved_by_staff_uid
 */
export function approvePrices(
  lines: readonly Pick<CartLine, "priceTypedByHand" | "priceTypedByStaffUid">[],
  session: ApprovalSession | null,
  attested: (staffUid: string) => boolean,
): PriceApproval {
  if (!lines.some((line) => line.priceTypedByHand)) return { status: "not_needed" };
  if (session === null) return { status: "waiting", reason: "no_session" };

  const lineApprovers: (string | null)[] = [];
  for (const line of lines) {
    if (!line.priceTypedByHand) lineApprovers.push(null);
    else if (line.priceTypedByStaffUid !== null) lineApprovers.push(line.priceTypedByStaffUid);
    else if (session.mayChangeProducts) lineApprovers.push(session.staffUid);
    else return { status: "waiting", reason: "not_approver" };
  }
  const approvers = [...new Set(lineApprovers.filter((uid) => uid !== null))];
  if (!approvers.every(attested)) return { status: "waiting", reason: "offline_sign_in" };
  return { status: "approved", approvers, lineApprovers };
}
