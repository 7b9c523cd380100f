// Settings → activity: the shop's latest changes (the cloud's log when online, else the rows' own
// staff and time columns) and restoring what was deleted.
import { useCallback, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, DataTable, ListMore, Notice } from "@wendrilo/ui";
import { LIST_PAGE, listMoreTexts } from "../../app/list-more-texts";
import type { ActivityLine, ActivityModel } from "./activity-controller";
import { useLoad } from "./use-load";
import { deviceLabel } from "../../app/device-label";
import { ACTIVITY_ACTIONS, ACTIVITY_TABLES, SYNC_TABLE_NAMES, enumText } from "../../i18n/enumerations";
import { DateTimeText } from "../../i18n/shown-text";

const lineKey = (line: ActivityLine) => `${line.table}-${line.uid}`;

export function ActivitySection({ model }: { model: ActivityModel }) {
  const { t, i18n } = useTranslation();
  const id = useId();
  const [shown, setShown] = useState(LIST_PAGE);
  const [loaded, reload] = useLoad(useCallback(() => model.load(shown), [model, shown]));
  const [status, setStatus] = useState("");
  if (loaded.state === "loading") return <p role="status">{t("settings.loading")}</p>;
  if (loaded.state === "failed") return <p role="alert">{t("settings.loadFailed")}</p>;
  const { lines, total, cloud, devices } = loaded.value;
  // The cloud logs every synced record, not only the restorable ones named in the singular.
  const tableText = (table: string) => enumText(t, ACTIVITY_TABLES.values.includes(table) ? ACTIVITY_TABLES : SYNC_TABLE_NAMES, table);
  const named = (line: ActivityLine) => `${t(`settings.activity.tables.${line.table}`)}: ${line.label}`;
  const restore = (line: ActivityLine) => {
    model.restore(line.table, line.uid).then(
      (result) => {
        if (result.ok) {
          setStatus(t("settings.activity.restored", { label: line.label }));
          reload();
        } else if (result.reason === "codeHeld") setStatus(t("settings.activity.codeHeld", { code: result.code, holder: result.holder }));
        else setStatus(t(`settings.activity.${result.reason}`));
      },
      () => setStatus(t("settings.saveFailed")),
    );
  };
  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section">
      <h2 id={`${id}-title`}>{t("settings.sections.activity")}</h2>
      <h3>{t(cloud ? "settings.activity.fromCloud" : "settings.activity.fromTill")}</h3>
      {cloud ? (
        <DataTable
          label={t("settings.activity.fromCloud")}
          columns={[
            { key: "when", header: t("settings.activity.when"), cell: (entry) => <DateTimeText at={entry.at} /> },
            { key: "what", header: t("settings.activity.what"), cell: (entry) => tableText(entry.table) },
            { key: "who", header: t("settings.activity.who"), cell: (entry) => deviceLabel(t, entry.deviceUid, devices) },
            { key: "action", header: t("settings.activity.action"), cell: (entry) => enumText(t, ACTIVITY_ACTIONS, entry.action) },
          ]}
          rows={cloud}
          rowKey={(entry) => entry.uid}
          emptyText={t("settings.activity.none")}
        />
      ) : (
        <>
          <DataTable
            label={t("settings.activity.fromTill")}
            columns={[
              { key: "when", header: t("settings.activity.when"), cell: (line) => <DateTimeText at={line.at} /> },
              { key: "what", header: t("settings.activity.what"), cell: (line) => named(line) },
              { key: "who", header: t("settings.activity.who"), cell: (line) => (line.byUid === null ? "—" : (line.by ?? t("app.staffNotHere"))) },
              { key: "action", header: t("settings.activity.action"), cell: (line) => t(`settings.activity.actions.${line.action}`) },
            ]}
            rows={lines}
            rowKey={lineKey}
            emptyText={t("settings.activity.none")}
          />
          <ListMore {...listMoreTexts(t, i18n.language, lines.length, total)} onMore={() => setShown(shown + LIST_PAGE)} />
        </>
      )}
      <h3>{t("settings.activity.deleted")}</h3>
      <DataTable
        label={t("settings.activity.deleted")}
        columns={[{ key: "what", header: t("settings.activity.what"), cell: named }]}
        rows={lines.filter((line) => line.action === "deleted")}
        rowKey={lineKey}
        emptyText={t("settings.activity.noneDeleted")}
        rowActions={{
          header: t("settings.activity.action"),
          cell: (line) => (
            <Button variant="quiet" onClick={() => restore(line)}>
              {t("settings.activity.restoreOf", { label: line.label })}
            </Button>
          ),
        }}
      />
      {status ? <Notice>{status}</Notice> : null}
    </section>
  );
}
