// The header's word on sync; it opens the details.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { badgeState, badgeTone } from "./badge-state";
import { useBrowserOnline } from "./browser-online";
import { useSyncStatus } from "./sync-context";
import { SyncDetailsDialog } from "./sync-details-dialog";

export function SyncBadge() {
  const { t } = useTranslation();
  const view = useSyncStatus();
  const online = useBrowserOnline();
  const [open, setOpen] = useState(false);
  const state = badgeState({ ...view, online });
  const text = state.kind === "pending" ? t("sync.badge.pending", { value: state.count }) : t(`sync.badge.${state.kind}`);
  return (
    <>
      <button
        type="button"
        className={`wn-sync-badge wn-sync-${badgeTone(state)}`}
        data-state={state.kind}
        aria-haspopup="dialog"
        aria-label={`${t("sync.badge.open")}: ${text}`}
        onClick={() => setOpen(true)}
      >
        {text}
      </button>
      {open ? <SyncDetailsDialog onClose={() => setOpen(false)} /> : null}
    </>
  );
}
