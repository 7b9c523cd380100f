// Where things stand with sync, in full: what waits, what was refused, what went
// wrong and when it is tried again, and a button to try now.
import { useEffect, useRef, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useBrowserOnline } from "./browser-online";
import { connectionState } from "./connection-state";
import { useSyncActions, useSyncStatus } from "./sync-context";
import { useSecondsUntil } from "./use-seconds-until";
import { TimeText } from "../../i18n/shown-text";
import { ACTIVITY_ACTIONS, SYNC_KEY_COLUMNS, SYNC_REFUSALS, SYNC_TABLE_NAMES, enumText } from "../../i18n/enumerations";

function Section({ id, title, children }: { id: string; title: string; children: ReactNode }) {
  return (
    <section aria-labelledby={`wn-sync-${id}`}>
      <h3 id={`wn-sync-${id}`}>{title}</h3>
      {children}
    </section>
  );
}


export function SyncDetailsDialog({ onClose }: { onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const { status, realtimeConnected, durable } = useSyncStatus();
  const { syncNow, dismissClash } = useSyncActions();
  const online = useBrowserOnline();
  const retryIn = useSecondsUntil(status.nextRetryAt);
  const syncButton = useRef<HTMLButtonElement>(null);
  useEffect(() => syncButton.current?.focus(), []);

  const language = i18n.language ?? "ar";
  const reason = status.lastErrorReason ? (language.startsWith("ar") ? status.lastErrorReason.ar : status.lastErrorReason.en) : null;
  const problem = reason ?? (status.lastError ? t(`sync.kinds.${status.lastError}`) : null);
  const row = (label: string, value: ReactNode) => (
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
        {row(t("sync.details.lastSync"), status.lastSyncedAt === null ? t("sync.details.never") : <TimeText at={status.lastSyncedAt} />)}
        {row(t("sync.details.connection"), t(`sync.details.${connectionState(online, status)}`))}
        {row(t("sync.details.live"), realtimeConnected ? t("sync.details.liveOn") : t("sync.details.liveOff"))}
      </dl>
      {status.rejected.length > 0 ? (
        <Section id="refused" title={t("sync.details.refused")}>
          <ul>
            {status.rejected.map((r, i) => (
              <li key={`${i}-${r.eventId}`}>
                {t("sync.details.refusedLine", {
                  table: enumText(t, SYNC_TABLE_NAMES, r.tableName),
                  action: enumText(t, ACTIVITY_ACTIONS, r.action),
                  // A reason this till has no words for is still a refusal.
                  reason: enumText(t, SYNC_REFUSALS, SYNC_REFUSALS.values.includes(r.reason) ? r.reason : "rejected"),
                })}
              </li>
            ))}
          </ul>
          <p>{t("sync.details.refusedHint")}</p>
        </Section>
      ) : null}
      {status.clashes.length > 0 ? (
        <Section id="clashes" title={t("sync.details.clashes")}>
          <ul>
            {status.clashes.map((clash) => (
              <li key={clash.id}>
                {"unreadable" in clash
                  ? t("sync.details.clashUnreadable")
                  : t("sync.details.clash", {
                      table: enumText(t, SYNC_TABLE_NAMES, clash.table),
                      column: enumText(t, SYNC_KEY_COLUMNS, clash.column),
                      value: clash.value,
                    })}{" "}
                <button type="button" className="wn-button" onClick={() => dismissClash(clash.id)}>
                  {t("sync.details.dismiss")}
                </button>
              </li>
            ))}
          </ul>
        </Section>
      ) : null}
      {status.unheldUpdates.length > 0 ? (
        <Section id="unheld" title={t("sync.details.unheld")}>
          <ul>
            {status.unheldUpdates.map((u) => (
              <li key={`${u.tableName}/${u.rowUid}`}>{enumText(t, SYNC_TABLE_NAMES, u.tableName)}</li>
            ))}
          </ul>
          <p>{t("sync.details.unheldHint")}</p>
        </Section>
      ) : null}
      {problem ? (
        <Section id="problem" title={t("sync.details.problem")}>
          <p role="alert">{problem}</p>
          {retryIn !== null ? <p>{t("sync.details.retryIn", { value: retryIn })}</p> : null}
        </Section>
      ) : null}
      {status.lastErrorDetail ? (
        <Section id="detail" title={t("sync.details.detail")}>
          <pre dir="ltr" className="wn-detail">
            {status.lastErrorDetail}
          </pre>
        </Section>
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
