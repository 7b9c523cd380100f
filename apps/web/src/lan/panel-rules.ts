// What the LAN panels show, as plain rules over the commands' answers.
import type { HubSettingsView } from "./answers";

export type Tone = "success" | "warning" | "neutral";

/** A text of the "lanHub" bundle with its values, or a refusal shown in the interface language. */
export type Notice =
  | { readonly kind: "text"; readonly key: string; readonly params?: Readonly<Record<string, string | number>> }
  | { readonly kind: "refusal"; readonly ar: string; readonly en: string };

export const text = (key: string, params?: Record<string, string | number>): Notice => ({ kind: "text", key, params });

export const refusal = (outcome: { ar: string; en: string }): Notice => ({ kind: "refusal", ar: outcome.ar, en: outcome.en });

export function hubStatusLine(view: HubSettingsView): Notice & { tone: Tone } {
  if (view.listening) return { ...text("hub.on", { address: `${view.bind ?? ""}:${view.port ?? ""}` }), tone: "success" };
  if (view.enabled && view.startError !== null) return { ...text("hub.failed", { reason: view.startError }), tone: "warning" };
  return { ...text("hub.off"), tone: view.enabled ? "warning" : "neutral" };
}

/** An eight-digit code as two groups of four; any other code unchanged. */
export const groupedCode = (code: string): string => (code.length === 8 ? `${code.slice(0, 4)} ${code.slice(4)}` : code);

export const validityMinutes = (seconds: number): number => Math.round(seconds / 60);

export const hubKey = (hub: { host: string; port: number }): string => `${hub.host}:${hub.port}`;
