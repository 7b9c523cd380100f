// Settings → About → the LAN fallback network: the hub status card, then the hub and till panels.
import { useId } from "react";
import { useTranslation } from "react-i18next";
import type { LanHubPort } from "../../../lan/lan-hub-port";
import { useLoad } from "../use-load";
import { HubPanel } from "./hub-panel";
import { HubStatusCard, type HubStatusRead } from "./hub-status-card";
import { TillPanel } from "./till-panel";

export interface LanSectionProps {
  /** The LAN port: null outside the desktop runtime. Keep it stable. */
  loadPort: () => Promise<LanHubPort | null>;
  readStatus: HubStatusRead;
  /** The device id the shop's database is registered under. */
  deviceUid: string;
  /** Why the signed-in staff member may not change anything here; null when they may. */
  readOnlyReason: string | null;
}

export function LanSection({ loadPort, readStatus, deviceUid, readOnlyReason }: LanSectionProps) {
  const { t } = useTranslation();
  const id = useId();
  const [loaded] = useLoad(loadPort);
  const panels = () => {
    if (loaded.state === "loading") return <p role="status">{t("lanHub.loading")}</p>;
    if (loaded.state === "failed") return <p role="alert">{t("lanHub.loadFailed")}</p>;
    if (loaded.value === null) return <p>{t("lanHub.unsupported")}</p>;
    return (
      <>
        <HubPanel port={loaded.value} readOnlyReason={readOnlyReason} />
        <TillPanel port={loaded.value} deviceUid={deviceUid} readOnlyReason={readOnlyReason} />
      </>
    );
  };
  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section" data-section="lan">
      <h2 id={`${id}-title`}>{t("lanHub.title")}</h2>
      <p>{t("lanHub.intro")}</p>
      <HubStatusCard read={readStatus} />
      {panels()}
    </section>
  );
}
