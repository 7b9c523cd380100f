import { useTranslation } from "react-i18next";
import { describeAttempts, type ReplicaStorage } from "../../local-db/storage-mode";
import { FullScreen } from "./full-screen";

// Stands at the gate while the shop's database lives only in this page's memory.
export function StorageStopPanel({ storage, onReload }: { storage: ReplicaStorage; onReload: () => void }) {
  const { t } = useTranslation();
  const first = storage.attempts[0];
  return (
    <FullScreen title={t("gates.storageTitle")}>
      <p>{t("gates.storageWhy")}</p>
      {first ? (
        <p>
          {t("gates.storageCause")} 
          <bdi dir="ltr">{`${first.backend}: ${first.reason}`}</bdi>
        </p>
      ) : null}
      <p>{t("gates.storageAdvice")}</p>
      <details>
        <summary>{t("gates.storageDetail")}</summary>
        <pre dir="ltr" className="wn-detail">{`mode=${storage.mode} refusals=${describeAttempts(storage.attempts)}`}</pre>
      </details>
      <button type="button" className="wn-button wn-primary" onClick={onReload}>
        {t("app.reload")}
      </button>
    </FullScreen>
  );
}
