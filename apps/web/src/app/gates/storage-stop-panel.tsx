import { Button, PageHeader } from "@wendrilo/ui";
import { useTranslation } from "react-i18next";
import { describeAttempts, type ReplicaStorage } from "../../local-db/storage-mode";
import { FullScreen } from "./full-screen";

interface StorageStopProps {
  storage: ReplicaStorage;
  onReload: () => void;
}

// Stands at the gate while the shop's database lives only in this page's memory.
export function StorageStopPanel(props: StorageStopProps) {
  const { t } = useTranslation();
  return (
    <FullScreen title={t("gates.storageTitle")}>
      <StorageStopText {...props} />
    </FullScreen>
  );
}

// The same words in place of the selling screen, inside the shell.
export function StorageStopSection(props: StorageStopProps) {
  const { t } = useTranslation();
  return (
    <section aria-labelledby="wn-screen-title">
      <PageHeader title={t("gates.storageTitle")} />
      <StorageStopText {...props} />
    </section>
  );
}

function StorageStopText({ storage, onReload }: StorageStopProps) {
  const { t } = useTranslation();
  const first = storage.attempts[0];
  return (
    <>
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
      <Button variant="primary" onClick={onReload}>
        {t("app.reload")}
      </Button>
    </>
  );
}
