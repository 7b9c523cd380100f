// Settings → activity: the shop's latest changes (the cloud's log when online, else the rows' own
// staff and time columns) and restoring what was deleted.
import { useCallback, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { ListMore } from "@wendrilo/ui";
import { LIST_PAGE, listMoreTexts } from "../../app/list-more-texts";
import type { ActivityLine, ActivityModel } from "./activity-controller";
import { useLoad } from "./use-load";
import { deviceLabel } from "../../app/device-label";
import { ACTIVITY_ACTIONS, ACTIVITY_TABLES, enumText } from "../../i18n/enumerations";
import { DateTimeText } from "../../i18n/shown-text";

export function ActivitySection({ model }: { model: ActivityModel }) {
  const { t, i18n } = useTranslation();
  const id = useId();
  const [shown, setShown] = useState(LIST_PAGE);
  const [loaded, reload] = useLoad(useCallback(() => model.load(shown), [model, shown]));
  const [status, setStatus] = useState("");
  if (loaded.state === "loading") return <p role="status">{t("settings.loading")}</p>;
  if (loaded.state === "failed") return <p role="alert">{t("settings.loadFailed")}</p>;
  const { lines, total, cloud, devices } = loaded.value;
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
      <table>
        <thead>
          <tr>
            <th scope="col">{t("settings.activity.when")}</th>
            <th scope="col">{t("settings.activity.what")}</th>
            <th scope="col">{t("settings.activity.who")}</th>
            <th scope="col">{t("settings.activity.action")}</th>
          </tr>
        </thead>
        <tbody>
          {cloud
            ? cloud.map((entry) => (
                <tr key={entry.uid}>
                  <td><DateTimeText at={entry.at} /></td>
                  <td>{enumText(t, ACTIVITY_TABLES, entry.table)}</td>
                  <td>{deviceLabel(t, entry.deviceUid, devices)}</td>
                  <td>{enumText(t, ACTIVITY_ACTIONS, entry.action)}</td>
                </tr>
              ))
            : lines.map((line) => (
                <tr key={`${line.table}-${line.uid}`}>
                  <td><DateTimeText at={line.at} /></td>
                  <td>
                    {t(`settings.activity.tables.${line.table}`)}: {line.label}
                  </td>
                  <td>{line.byUid === null ? "—" : (line.by ?? t("app.staffNotHere"))}</td>
                  <td>{t(`settings.activity.actions.${line.action}`)}</td>
                </tr>
              ))}
        </tbody>
      </table>
      {cloud ? null : <ListMore {...listMoreTexts(t, i18n.language, lines.length, total)} onMore={() => setShown(shown + LIST_PAGE)} />}
      <h3>{t("settings.activity.deleted")}</h3>
      <ul>
        {lines
          .filter((line) => line.action === "deleted")
          .map((line) => (
            <li key={`${line.table}-${line.uid}`}>
              {t(`settings.activity.tables.${line.table}`)}: {line.label}{" "}
              <button type="button" className="wn-link" onClick={() => restore(line)}>
                {t("settings.activity.restoreOf", { label: line.label })}
              </button>
            </li>
          ))}
      </ul>
      <p role="status">{status}</p>
    </section>
  );
}
