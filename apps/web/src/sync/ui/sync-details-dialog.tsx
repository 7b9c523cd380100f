// Where things stand with sync, in full: what waits, what was refused, what went
// wrong and when it is tried again, and a button to try now.
import { useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { useBrowserOnline } from "./browser-online";
import { useSyncActions, useSyncStatus } from "./sync-context";
import { useSecondsUntil } from "./use-seconds-until";

const clockTime = (ms: number, language: string) =>
  new Intl.DateTimeFormat(language, { hour: "2-digit", minute: "2-digit", numberingSystem: "latn" }).format(ms);

export function SyncDetailsDialog({ onClose }: { onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const { status, realtimeConnected, durable } = useSyncStatus();
  const { syncNow } = useSyncActions();
  const online = useBrowserOnline();
  const retryIn = useSecondsUntil(status.nextRetryAt);
  const syncButton = useRef<HTMLButtonElement>(null);
  useEffect(() => syncButton.current?.focus(), []);

  const language = i18n.language ?? "ar";
  const reason = status.lastErrorReason ? (language.startsWith("ar") ? status.lastErrorReason.ar : status.lastErrorReason.en) : null;
  const problem = reason ?? (status.lastError ? t(`sync.kinds.${status.lastError}`) : null);
  const row = (label: string, value: string) => (
    <div className="wn-sync-row">
      <dt>{label}</dt>
      <dd>{value}</dd>
    </div>
  );

  return (
    <div
      className="wn-dialog"
      role="dialog"
      aria-modal="true"
      aria-labelledby="wn-sync-title"
      onKeyDown={(event) => {
        if (event.key === "Escape") onClose();
      }}
    >
      <h2 id="wn-sync-title">{t("sync.details.title")}</h2>
      <dl>
        {row(t("sync.details.pending"), status.pendingStale ? "—" : String(status.pending))}
        {row(t("sync.details.storage"), durable ? t("sync.details.durable") : t("sync.details.notDurable"))}
        {row(t("sync.details.lastSync"), status.lastSyncedAt === null ? t("sync.details.never") : clockTime(status.lastSyncedAt, language))}
        {row(t("sync.details.connection"), online ? t("sync.details.online") : t("sync.details.offline"))}
        {row(t("sync.details.live"), realtimeConnected ? t("sync.details.liveOn") : t("sync.details.liveOff"))}
      </dl>
      {status.rejected.length > 0 ? (
        <section aria-labelledby="wn-sync-refused">
          <h3 id="wn-sync-refused">{t("sync.details.refused")}</h3>
          <ul>
            {status.rejected.map((r) => (
              <li key={r.eventId} dir="auto">
                <bdi>
                  {r.tableName} / {r.rowUid}
                </bdi>
                {": "}
                <bdi>{r.reason}</bdi>
              </li>
            ))}
          </ul>
          <p>{t("sync.details.refusedHint")}</p>
        </section>
      ) : null}
      {problem ? (
        <section aria-labelledby="wn-sync-problem">
          <h3 id="wn-sync-problem">{t("sync.details.problem")}</h3>
          <p role="alert">{problem}</p>
          {retryIn !== null ? <p>{t("sync.details.retryIn", { value: retryIn })}</p> : null}
        </section>
      ) : null}
      {status.lastErrorDetail ? (
        <section aria-labelledby="wn-sync-detail">
          <h3 id="wn-sync-detail">{t("sync.details.detail")}</h3>
          <pre dir="ltr" className="wn-detail">
            {status.lastErrorDetail}
          </pre>
        </section>
      ) : null}
      <div className="wn-dialog-actions">
        <button ref={syncButton} type="button" className="wn-button" onClick={syncNow} disabled={status.phase === "syncing"}>
          {t("sync.details.syncNow")}
        </button>
        <button type="button" className="wn-button" onClick={onClose}>
          {t("sync.details.close")}
        </button>
      </div>
    </div>
  );
}
