import { Button } from "@wendrilo/ui";
import { createContext, useCallback, useContext, useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useSession } from "../../cloud/session/session-provider";
import { bindDeviceBranch, liveBranches, mustChooseBranch, type BranchChoice } from "../shop/branches";
import { useShop } from "../shop/shop-context";
import type { BootMarks } from "../boot-marks";
import { FullScreen } from "./full-screen";
import { useSyncRevision } from "../../sync/ui/sync-context";
import { FailureLine } from "../failure-line";

const BranchesChanged = createContext<() => void>(() => undefined);

/** What a screen that changed the shop's branches calls, so the gate asks again whether this till must choose. */
export const useBranchesChanged = (): (() => void) => useContext(BranchesChanged);

// A device not bound to a branch of a shop with several live ones chooses its branch first. The question is
// asked again after any change of the branches: pulled by sync, or written here.
export function BranchGate({ boot, children }: { boot: BootMarks; children: ReactNode }) {
  const { t, i18n } = useTranslation();
  const { state } = useSession();
  const { handle, tenantId, deviceId } = useShop();
  const [choices, setChoices] = useState<BranchChoice[] | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [changes, setChanges] = useState(0);
  const changed = useCallback(() => setChanges((n) => n + 1), []);
  const revision = useSyncRevision();

  useEffect(() => {
    let live = true;
    const check = async () => {
      try {
        const must = await mustChooseBranch(handle.driver, tenantId, deviceId);
        boot.mark("firstRead");
        const next = must ? await liveBranches(handle.driver, tenantId) : null;
        if (live) setChoices(next);
      } catch (error) {
        if (live) setFailure(error instanceof Error ? error.message : String(error));
      }
    };
    void check();
    return () => {
      live = false;
    };
  }, [handle, tenantId, deviceId, boot, revision, changes]);

  if (!choices) return <BranchesChanged.Provider value={changed}>{children}</BranchesChanged.Provider>;
  const bind = (branchUid: string) =>
    bindDeviceBranch(handle.driver, { tenantId, deviceId, branchUid, accountUid: state.accountUid }).then(
      changed,
      (error: unknown) => setFailure(error instanceof Error ? error.message : String(error)),
    );
  const english = i18n.language === "en";
  return (
    <FullScreen title={t("gates.branchTitle")}>
      <p>{t("gates.branchWhy")}</p>
      <ul className="wn-choices">
        {choices.map((branch) => (
          <li key={branch.uid}>
            <Button large className="wn-choice" onClick={() => void bind(branch.uid)}>
              <bdi>{english && branch.nameEn ? branch.nameEn : branch.nameAr}</bdi> <bdi dir="ltr">{branch.code}</bdi>
            </Button>
          </li>
        ))}
      </ul>
      <FailureLine text={failure} />
    </FullScreen>
  );
}
