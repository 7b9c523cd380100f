// Settings → About → how this till's own hub is doing: running, the cloud, and sales it holds.
import { useId } from "react";
import { useTranslation } from "react-i18next";
import { formatNumber } from "../../../i18n/number-format";
import type { HubStatus } from "../../../lan/answers";
import { useLoad } from "../use-load";
import { Badge, Notice, Stat, Stats } from "@wendrilo/ui";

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
        <p className="wn-badges">
          <Badge tone="success" data-state="running">
            {t("about.lan.hubRunning")}
          </Badge>
          <Badge tone={status.cloudReachable ? "success" : "warning"} data-state={status.cloudReachable ? "cloud-reachable" : "cloud-unreachable"}>
            {t(status.cloudReachable ? "about.lan.cloudReachable" : "about.lan.cloudUnreachable")}
          </Badge>
        </p>
        <Stats>
          <Stat label={t("about.lan.pendingLabel")} value={<span data-field="hub-pending">{formatNumber(pending, i18n.language)}</span>} />
          <Stat label={t("about.lan.deadLetteredLabel")} value={<span data-field="hub-dead-lettered">{formatNumber(deadLettered, i18n.language)}</span>} />
        </Stats>
        <p className="wn-field-hint">{t("about.lan.pendingHint")}</p>
        {deadLettered > 0 ? <Notice tone="warning">{t("about.lan.deadLetteredWarning", { count: deadLettered })}</Notice> : <p className="wn-field-hint">{t("about.lan.deadLetteredNone")}</p>}
      </>
    );
  };
  return (
    <section aria-labelledby={`${id}-title`} className="wn-card" data-card="lan-status">
      <h3 id={`${id}-title`}>{t("about.lan.title")}</h3>
      {body()}
    </section>
  );
}
