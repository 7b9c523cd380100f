import { describe, expect, it } from "vitest";
import { approvePrices, type ApprovalSession } from "./price-approval";

const plain = { priceTypedByHand: false, priceTypedByStaffUid: null };
const typedBy = (uid: string | null) => ({ priceTypedByHand: true, priceTypedByStaffUid: uid });
const cashier: ApprovalSession = { staffUid: "cashier", mayChangeProducts: false };
const manager: ApprovalSession = { staffUid: "manager", mayChangeProducts: true };
const everyone = () => true;

describe("price approval", () => {
  it.each([
    ["no typed price", [plain], null, everyone, { status: "not_needed" }],
    ["no one signed in", [typedBy("cashier")], null, everyone, { status: "waiting", reason: "no_session" }],
    [
      "an unrecorded typist and a cashier",
      [typedBy(null)],
      cashier,
      everyone,
      { status: "waiting", reason: "not_approver" },
    ],
    [
      "an approver not attested",
      [typedBy("cashier"), typedBy("other")],
      cashier,
      (uid: string) => uid === "cashier",
      { status: "waiting", reason: "offline_sign_in" },
    ],
    [
      "the typists themselves",
      [plain, typedBy("cashier"), typedBy("other"), typedBy("cashier")],
      manager,
      everyone,
      { status: "approved", approvers: ["cashier", "other"], lineApprovers: [null, "cashier", "other", "cashier"] },
    ],
    [
      "a manager for an unrecorded typist",
      [typedBy(null)],
      manager,
      everyone,
      { status: "approved", approvers: ["manager"], lineApprovers: ["manager"] },
    ],
  ])("with %s", (_, lines, session, attested, expected) => {
    expect(approvePrices(lines, session, attested)).toEqual(expected);
  });
});
