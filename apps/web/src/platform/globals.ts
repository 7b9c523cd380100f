// The globals the desktop window shell injects into every page it serves, before any script runs.
export const DESKTOP_MARKER = "__WENDRILO_DESKTOP__";
export const DESKTOP_INTERNALS = "__WENDRILO_INTERNALS__";
export const DESKTOP_PUBLIC_API = "__WENDRILO__";

export type GlobalScope = object;

// Reads a property of a scope object; a getter that throws counts as absent.
export function readGlobal(scope: unknown, name: string): unknown {
  if (scope === null || (typeof scope !== "object" && typeof scope !== "function")) return undefined;
  try {
    return (scope as Record<string, unknown>)[name];
  } catch {
    return undefined;
  }
}
