// The e-invoicing section of a Saudi shop's settings, once the shop's tax settings and this till's
// branch are read.
import { useEffect, useState } from "react";
import { useShop } from "../../app/shop/shop-context";
import { useWriteGuard } from "../../app/use-staff-rights";
import { useSession } from "../../cloud/session/session-provider";
import { logWarning } from "../../common/log";
import { loadShopSettings } from "../../sales/selling-reads";
import type { EInvoicingController } from "../../zatca/e-invoicing-controller";
import { guardEInvoicing, settingsEInvoicing } from "../../zatca/e-invoicing-wiring";
import { taxSettingsOf } from "../../zatca/sale-request";
import { EInvoicingSection } from "./e-invoicing-section";

export function EInvoicingPanel({ country }: { country: string | null }) {
  const { handle, tenantId, deviceId } = useShop();
  const { client } = useSession();
  const guard = useWriteGuard();
  const [controller, setController] = useState<EInvoicingController | null>(null);

  useEffect(() => {
    let live = true;
    Promise.all([loadShopSettings(handle.driver, tenantId, country), handle.repo.deviceBranch()]).then(
      ([settings, branchUid]) => {
        if (!live || settings?.country !== "SA") return;
        setController(guardEInvoicing(settingsEInvoicing({ db: handle.driver, tenantId, deviceId, branchUid, tax: taxSettingsOf(settings), client }), guard));
      },
      (error: unknown) => logWarning("the e-invoicing section could not read the shop's settings", error),
    );
    return () => {
      live = false;
    };
  }, [handle, tenantId, deviceId, country, client, guard]);

  return controller ? <EInvoicingSection controller={controller} /> : null;
}
