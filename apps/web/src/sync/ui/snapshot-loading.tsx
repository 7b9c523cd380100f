// The lock screen's line while the first snapshot loads: how many of the shop's tables are in.
import { useTranslation } from "react-i18next";
import { useSyncStatus } from "./sync-context";

export function SnapshotLoading() {
  const { t } = useTranslation();
  const { status, attached } = useSyncStatus();
  if (!attached || !status.snapshotPending) return null;
  const tables = status.snapshotTables;
  return (
    <p className="wn-snapshot-loading" role="status">
      {t("sync.loading.title")}
      {tables && tables.total > 0 ? (
        <>
          {" "}
          <span dir="auto">{t("sync.loading.tables", { done: tables.done, total: tables.total })}</span>
        </>
      ) : null}
    </p>
  );
}
