import { describe, expect, it } from "vitest";
import { can } from "./can";
import type { GrantContext } from "./grant";

const NOW = new Date("2025-06-01T12:00:00Z");
const at = (context: GrantContext = {}): GrantContext => ({ now: NOW, ...context });

describe("can", () => {
  it.each([
    // key matching
    [["*"], "anything:at-all", {}, true],
    [["sales:create"], "sales:create", {}, true],
    [["sales:create"], "sales:void", {}, false],
    [["sales:*"], "sales:create", {}, true],
    [["sales:*"], "salesman:read", {}, false],
    [["sales:*"], "sales", {}, false],
    [["sales*"], "sales:create", {}, false],
    [["sales:create"], "Sales:create", {}, false],
    [[], "sales:create", {}, false],
    // scope matching
    [["shifts:read@own"], "shifts:read", { ownerId: "u1" }, true],
    [["shifts:read@own"], "shifts:read", { ownerId: "" }, false],
    [["shifts:read@own"], "shifts:read", {}, false],
    [["reports:read@tenant:t1"], "reports:read", { tenantId: "t1" }, true],
    [["reports:read@tenant:t1"], "reports:read", { tenantId: "t2" }, false],
    [["reports:read@tenant:t1"], "reports:read", {}, false],
    [["reports:read@tenant:"], "reports:read", { tenantId: "" }, false],
    [["reports:read@branch:b1"], "reports:read", { tenantId: "b1", ownerId: "b1" }, false],
    [["reports:read@"], "reports:read", {}, true],
    [["reports:read@*"], "reports:read", {}, true],
    // expiry
    [["sales:discount|2025-05-31"], "sales:discount", {}, false],
    [["sales:discount|2025-06-02"], "sales:discount", {}, true],
    [["sales:discount|2025-06-01T12:00:00Z"], "sales:discount", {}, true],
    [["sales:discount|next week"], "sales:discount", {}, true],
    [["sales:discount|"], "sales:discount", {}, true],
    [["reports:read@tenant:t1|2025-05-31"], "reports:read", { tenantId: "t1" }, false],
    [["reports:read@tenant:t1|2025-06-02"], "reports:read", { tenantId: "t1" }, true],
    // denials win in any order; an expired or out-of-scope denial is absent
    [["*", "!reports:read"], "reports:read", {}, false],
    [["!reports:read", "*"], "reports:read", {}, false],
    [["*", "!reports:read"], "dashboard:read", {}, true],
    [["*", "  !reports:read  "], "reports:read", {}, false],
    [["*", "!sales:*"], "sales:discount", {}, false],
    [["!reports:read"], "reports:read", {}, false],
    [["*", "!reports:read|2025-05-31"], "reports:read", {}, true],
    [["*", "!reports:read@tenant:t1"], "reports:read", { tenantId: "t2" }, true],
    [["*", "!reports:read@tenant:t1"], "reports:read", { tenantId: "t1" }, false],
    [["*", "!*"], "dashboard:read", {}, false],
  ] as [string[], string, GrantContext, boolean][])("%j for %j in %j is %j", (grants, wanted, context, expected) => {
    expect(can(grants, wanted, at(context))).toBe(expected);
  });

  it("judges expiry against the current time when no instant is given", () => {
    const day = 24 * 60 * 60 * 1000;
    const past = new Date(Date.now() - day).toISOString();
    const future = new Date(Date.now() + day).toISOString();
    expect(can([`sales:discount|${past}`], "sales:discount")).toBe(false);
    expect(can([`sales:discount|${future}`], "sales:discount")).toBe(true);
  });
});
