// The roster route: who works when in each branch (week), and setting the week up from three answers (setup).
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useTab } from "../../app/routes/use-route";
import { useShop } from "../../app/shop/shop-context";
import { useWriteGuard } from "../../app/use-staff-rights";
import { newUlid } from "../../common/ulid";
import { createRosterController } from "../../staff/roster/roster-controller";
import { useNotifyLocalChange } from "../../sync/ui/sync-context";
import { mainBranchChoice } from "../settings/main-branch";
import { useLoad } from "../settings/use-load";
import { RosterSetup } from "./roster-setup-view";
import { RosterWeek } from "./roster-week";

const TABS = ["week", "setup"] as const;

export default function RosterScreen() {
  const { t } = useTranslation();
  const { handle, tenantId } = useShop();
  const notifyLocalChange = useNotifyLocalChange();
  const [tab, setTab] = useTab("roster", TABS, "week");
  const guard = useWriteGuard();
  const controller = useMemo(
    () =>
      createRosterController({
        db: handle.driver,
        tenantId,
        now: () => new Date().toISOString(),
        newUid: () => newUlid(),
        mainBranch: mainBranchChoice(tenantId),
        guard,
        afterWrite: notifyLocalChange,
      }),
    [handle, tenantId, notifyLocalChange, guard],
  );
  const [loaded, reload] = useLoad(controller.load);
  const [branch, setBranch] = useState("");

  return (
    <section aria-labelledby="wn-screen-title">
      <h1 id="wn-screen-title">{t("routes.roster")}</h1>
      <div role="tablist" aria-label={t("roster.tabs")}>
        {TABS.map((name) => (
          <button key={name} type="button" role="tab" className="wn-button" aria-selected={tab === name} onClick={() => setTab(name)}>
            {t(`roster.tab.${name}`)}
          </button>
        ))}
      </div>
      {loaded.state === "loading" ? <p role="status">{t("settings.loading")}</p> : null}
      {loaded.state === "failed" ? <p role="alert">{t("settings.loadFailed")}</p> : null}
      {loaded.state === "ready" ? (
        <div role="tabpanel">
          {loaded.value.roster === null ? <p role="alert">{t("roster.malformed")}</p> : null}
          <div className="wn-field">
            <label htmlFor="wn-roster-branch">{t("branches.branch")}</label>
            <select id="wn-roster-branch" value={branch || loaded.value.branches[0]?.uid} onChange={(e) => setBranch(e.target.value)}>
              {loaded.value.branches.map((b) => (
                <option key={b.uid} value={b.uid}>
                  {b.nameAr}
                  {b.nameEn ? ` / ${b.nameEn}` : ""}
                </option>
              ))}
            </select>
          </div>
          {tab === "week" ? (
            <RosterWeek key={branch} view={loaded.value} branchUid={branch || loaded.value.branches[0]!.uid} controller={controller} onSaved={reload} />
          ) : (
            <RosterSetup
              members={loaded.value.members}
              save={(entries) => controller.saveWeek(branch || loaded.value.branches[0]!.uid, entries)}
              onSaved={() => {
                reload();
                setTab("week");
              }}
            />
          )}
        </div>
      ) : null}
    </section>
  );
}
