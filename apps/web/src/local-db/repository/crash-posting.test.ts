import { describe, expect, it } from "vitest";
import { runCrashTrials } from "../../../scripts/crash-posting";
import { replicaDoorsReady } from "../../testing/replica-doors";

// A short run of the crash script (make bench runs 200 trials): the harness is killed at a random statement
// of each posting, and after each restart every sale is whole or absent and sold once.
describe.skipIf(!(await replicaDoorsReady()))("a posting killed at any statement", () => {
  it("leaves every sale whole or absent, loses none and sells none twice", async () => {
    const report = await runCrashTrials(12, 99);
    expect(report).toMatchObject({ trials: 12, lost: 0, duplicated: 0, violations: [] });
    expect(report.committed + report.rolledBack).toBe(12);
  }, 120_000);
});
