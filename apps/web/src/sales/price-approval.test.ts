import { describe, expect, it } from "vitest";
import { approvePrices, type ApprovalChecks } from "./price-approval";

const plain = { priceTypedByHand: false, priceTypedByStaffUid: null };
const typedBy = (uid: string | null) => ({ priceTypedByHand: true, priceTypedByStaffUid: uid });
const holders = (...uids: string[]) => (uid: string) => uids.includes(uid);
const checks = (holdsRight: (uid: string) => boolean, attested: (uid: string) => boolean = () => true): ApprovalChecks => ({
  holdsRight,
  attested,
});

describe("price approval", () => {
  it.each([
    ["no typed price", [plain], null, checks(holders()), { status: "not_needed" }],
    ["no one signed in", [typedBy("manager")], null, checks(holders("manager")), { status: "waiting", reason: "no_session" }],
    [
      "an unrecorded typist and a cashier",
      [typedBy(null)],
      "cashier",
      checks(holders("manager")),
      { status: "waiting", reason: "not_approver" },
    ],
    [
      // The observed fault: a cashier typed 1 on a 250 item and was named as its approver.
      "a cashier approving their own typed price",
      [typedBy("cashier")],
      "cashier",
      checks(holders("manager")),
      { status: "waiting", reason: "not_approver" },
    ],
    [
      "an approver not attested",
      [typedBy("manager"), typedBy("owner")],
      "manager",
      checks(holders("manager", "owner"), (uid) => uid === "manager"),
      { status: "waiting", reason: "offline_sign_in" },
    ],
    [
      "typists who hold the right",
      [plain, typedBy("manager"), typedBy("owner"), typedBy("manager")],
      "manager",
      checks(holders("manager", "owner")),
      { status: "approved", approvers: ["manager", "owner"], lineApprovers: [null, "manager", "owner", "manager"] },
    ],
    [
      "a manager for an unrecorded typist and a cashier's typed price",
      [typedBy(null), typedBy("cashier")],
      "manager",
      checks(holders("manager")),
      { status: "approved", approvers: ["manager"], lineApprovers: ["manager", "manager"] },
    ],
  ])("with %s", (_, lines, signedIn, approvalChecks, expected) => {
    expect(approvePrices(lines, signedIn, approvalChecks)).toEqual(expected);
  });
});
