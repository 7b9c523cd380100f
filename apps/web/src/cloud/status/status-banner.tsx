import { useEffect, useMemo, useState } from "react";
import { pickIncident } from "./incident";
import { startStatusProbe } from "./probe";

// A strip above the screens while the cloud reports an incident that touches the till.
export function StatusBanner({ language, baseUrl }: { language: string; baseUrl?: string }) {
  const [answer, setAnswer] = useState<unknown>(null);
  const [dismissed, setDismissed] = useState<ReadonlySet<string>>(new Set());
  useEffect(() => startStatusProbe({ baseUrl, onAnswer: setAnswer }), [baseUrl]);
  const incident = useMemo(() => pickIncident(answer, dismissed, language), [answer, dismissed, language]);
  if (!incident) return null;
  return (
    <div className={`wn-status-banner wn-status-${incident.impact}`} role="status">
      <span>{incident.message}</span>
      <button type="button" aria-label={language.startsWith("ar") ? "إخفاء" : "Dismiss"} onClick={() => setDismissed(new Set([...dismissed, incident.uid]))}>
        ×
      </button>
    </div>
  );
}
