import { describe, expect, it } from "vitest";
import { DesktopError } from "../errors";
import { createInvokeCommand } from "./invoke-command";

describe("invokeCommand", () => {
  it("passes the name, the arguments and the answer through unchanged", async () => {
    const answer = [{ id: 1 }];
    const calls: unknown[] = [];
    const invokeCommand = createInvokeCommand(async (...args) => {
      calls.push(args);
      return answer;
    });
    await expect(invokeCommand("wendrilo_db_select", { sql: "SELECT 1", params: [] })).resolves.toBe(answer);
    expect(calls).toEqual([["wendrilo_db_select", { sql: "SELECT 1", params: [] }]]);
  });

  it.each([
    ["a command error", { code: "DB_NOT_OPEN", message: "no shop database is open" }, "DB_NOT_OPEN", "no shop database is open"],
    ["a numeric code", { code: 5, message: "denied" }, "IPC_FAILED", '{"code":5,"message":"denied"}'],
    ["a plain-text refusal", "Command wendrilo_nope not found", "IPC_FAILED", "Command wendrilo_nope not found"],
    ["an Error", new Error("channel closed"), "IPC_FAILED", "channel closed"],
    ["nothing", undefined, "IPC_FAILED", "undefined"],
  ])("turns %s into a DesktopError", async (_, reason, code, message) => {
    const invokeCommand = createInvokeCommand(() => Promise.reject(reason));
    const error = await invokeCommand("wendrilo_db_exec", { sql: "" }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(DesktopError);
    expect(error).toMatchObject({ name: "DesktopError", code, message });
  });
});
