import { DesktopError } from "../errors";
import type { InvokeFn } from "../native-invoker";

export type InvokeCommand = <T = unknown>(name: string, args?: Record<string, unknown>) => Promise<T>;

function textOf(value: unknown): string {
  if (typeof value === "string") return value;
  if (value instanceof Error) return value.message;
  try {
    const json = JSON.stringify(value);
    if (json !== undefined) return json;
  } catch {
    // A value JSON cannot write (a cycle, a BigInt) falls back to its string form.
  }
  return String(value);
}

// A rejection of the shell, as a DesktopError: the command's own { code, message }, or
// "IPC_FAILED" for anything else (the shell's plain-text refusals above all).
export function toDesktopError(reason: unknown): DesktopError {
  if (typeof reason === "object" && reason !== null) {
    const { code, message } = reason as { code?: unknown; message?: unknown };
    if (typeof code === "string" && typeof message === "string") return new DesktopError(code, message);
  }
  return new DesktopError("IPC_FAILED", textOf(reason));
}

// The one road by which the program's commands are called.
export function createInvokeCommand(invoke: InvokeFn): InvokeCommand {
  return async <T>(name: string, args: Record<string, unknown> = {}) => {
    try {
      return (await invoke(name, args)) as T;
    } catch (reason) {
      throw toDesktopError(reason);
    }
  };
}
