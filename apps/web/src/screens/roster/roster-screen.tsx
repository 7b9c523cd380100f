// The roster route: who works when in each branch (week), and setting the week up from three answers (setup).
import { Notice, PageHeader, SelectField, Tabs, Toolbar } from "@wendrilo/ui";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useTab } from "../../app/routes/use-route";
import { useShop } from "../../app/shop/shop-context";
import { useActionRights, useWriteGuard } from "../../app/use-staff-rights";
import { newUlid } from "../../common/ulid";
import { createRosterController } from "../../staff/roster/roster-controller";
import { useNotifyLocalChange } from "../../sync/ui/sync-context";
import { mainBranchChoice } from "../settings/main-branch";
import { useLoad } from "../settings/use-load";
import { RosterSetup } from "./roster-setup-view";
import { RosterWeek } from "./roster-week";

const TABS = ["week", "setup"] as const;
// Setting the week up writes it: the tab is offered only with the right to.
const READ_TABS = ["week"] as const;

export default function RosterScreen() {
  const { t, i18n } = useTranslation();
  const { handle, tenantId } = useShop();
  const notifyLocalChange = useNotifyLocalChange();
  const mayEdit = useActionRights().editRoster;
  const tabs = mayEdit ? TABS : READ_TABS;
  const [tab, setTab] = useTab("roster", tabs, "week");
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

  const branchName = (b: { nameAr: string; nameEn: string | null }) => (i18n.language === "en" && b.nameEn ? b.nameEn : b.nameAr);

  return (
    <section aria-labelledby="wn-screen-title">
      <PageHeader title={t("routes.roster")} />
      <Tabs label={t("roster.tabs")} tabs={tabs.map((name) => ({ id: name, label: t(`roster.tab.${name}`) }))} selected={tab} onSelect={setTab} />
      {loaded.state === "loading" ? <Notice>{t("settings.loading")}</Notice> : null}
      {loaded.state === "failed" ? <Notice tone="error">{t("settings.loadFailed")}</Notice> : null}
      {loaded.state === "ready" ? (
        <div role="tabpanel" aria-labelledby={`wn-tab-${tab}`}>
          {loaded.value.roster === null ? <Notice tone="error">{t("roster.malformed")}</Notice> : null}
          <Toolbar>
            <SelectField label={t("branches.branch")} value={branch || loaded.value.branches[0]?.uid || ""} onChange={setBranch}>
              {loaded.value.branches.map((b) => (
                <option key={b.uid} value={b.uid}>
                  {branchName(b)}
                </option>
              ))}
            </SelectField>
          </Toolbar>
          {tab === "week" ? (
            <RosterWeek key={branch} view={loaded.value} branchUid={branch || loaded.value.branches[0]!.uid} controller={controller} mayEdit={mayEdit} onSaved={reload} />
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
