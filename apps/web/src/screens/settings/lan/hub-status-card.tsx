// Settings → About → how this till's own hub is doing: running, the cloud, and sales it holds.
import { useId } from "react";
import { useTranslation } from "react-i18next";
import { formatNumber } from "../../../i18n/number-format";
import type { HubStatus } from "../../../lan/answers";
import { useLoad } from "../use-load";

export type HubStatusRead = () => Promise<HubStatus | null | "unsupported">;

export function HubStatusCard({ read }: { read: HubStatusRead }) {
  const { t, i18n } = useTranslation();
  const id = useId();
  const [loaded] = useLoad(read);
  const body = () => {
    if (loaded.state === "loading") return <p role="status">{t("settings.loading")}</p>;
    if (loaded.state === "failed") return <p role="alert">{t("about.lan.error")}</p>;
    const status = loaded.value;
    if (status === "unsupported") return <p>{t("about.lan.unsupported")}</p>;
    if (status === null) return <p data-state="offline">{t("about.lan.offline")}</p>;
    const { pending, deadLettered } = status.buffer;
    return (
      <>
        <p>
          <span className="wn-badge" data-tone="success" data-state="running">
            {t("about.lan.hubRunning")}
          </span>{" "}
          <span
            className={status.cloudReachable ? "wn-badge" : "wn-badge wn-notice"}
            data-tone={status.cloudReachable ? "success" : "warning"}
            data-state={status.cloudReachable ? "cloud-reachable" : "cloud-unreachable"}
          >
            {t(status.cloudReachable ? "about.lan.cloudReachable" : "about.lan.cloudUnreachable")}
          </span>
        </p>
        <dl>
          <div>
            <dt>{t("about.lan.pendingLabel")}</dt>
            <dd data-field="hub-pending">{formatNumber(pending, i18n.language)}</dd>
            <dd className="wn-detail">{t("about.lan.pendingHint")}</dd>
          </div>
          <div>
            <dt>{t("about.lan.deadLetteredLabel")}</dt>
            <dd data-field="hub-dead-lettered">{formatNumber(deadLettered, i18n.language)}</dd>
            <dd className={deadLettered > 0 ? "wn-notice" : "wn-detail"}>
              {deadLettered > 0 ? t("about.lan.deadLetteredWarning", { count: deadLettered }) : t("about.lan.deadLetteredNone")}
            </dd>
          </div>
        </dl>
      </>
    );
  };
  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section" data-card="lan-status">
      <h3 id={`${id}-title`}>{t("about.lan.title")}</h3>
      {body()}
    </section>
  );
}
