// Which of the service's reported incidents, if any, the banner shows.
export interface ShownIncident {
  uid: string;
  impact: "outage" | "degraded";
  message: string;
}

const COMPONENTS = new Set(["api", "sync", "messaging", "e_invoicing"]);
const IMPACT_RANK: Record<string, number> = { outage: 2, degraded: 1 };
// Control characters and bidirectional overrides could disguise or reorder the text.
const UNSAFE = /[\u0000-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069]/;

function cleanMessage(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const text = value.trim();
  return text.length >= 3 && text.length <= 500 && !UNSAFE.test(text) ? text : null;
}

export function pickIncident(answer: unknown, dismissed: ReadonlySet<string>, language: string): ShownIncident | null {
  const incidents = typeof answer === "object" && answer !== null ? (answer as Record<string, unknown>).incidents : undefined;
  if (!Array.isArray(incidents)) return null;
  let best: (ShownIncident & { rank: number }) | null = null;
  for (const raw of incidents) {
    if (typeof raw !== "object" || raw === null) continue;
    const { uid, component, impact, messageAr, messageEn } = raw as Record<string, unknown>;
    const rank = typeof impact === "string" ? (IMPACT_RANK[impact] ?? 0) : 0;
    const ar = cleanMessage(messageAr);
    const en = cleanMessage(messageEn);
    if (typeof uid !== "string" || dismissed.has(uid) || !COMPONENTS.has(String(component)) || rank === 0 || !ar || !en) continue;
    if (!best || rank > best.rank) {
      best = { uid, impact: impact as ShownIncident["impact"], message: language.startsWith("ar") ? ar : en, rank };
    }
  }
  if (!best) return null;
  const { rank: _rank, ...shown } = best;
  return shown;
}
