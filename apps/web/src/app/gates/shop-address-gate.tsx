import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useSession } from "../../cloud/session/session-provider";
import { FullScreen } from "./full-screen";
import { LoadingScreen } from "./loading-screen";

type Check = "checking" | "known" | "unknown";

const LOCAL_HOSTS = new Set(["localhost", "127.0.0.1", "[::1]"]);

// In a browser away from this machine, the page's own address must belong to a shop
// the cloud knows; the desktop and a local page skip the check.
export function ShopAddressGate({ skip, children }: { skip: boolean; children: ReactNode }) {
  const { t } = useTranslation();
  const { client } = useSession();
  const local = skip || LOCAL_HOSTS.has(window.location.hostname);
  const [check, setCheck] = useState<Check>(local ? "known" : "checking");
  useEffect(() => {
    if (local) return;
    let live = true;
    client.tenants.resolve().then(
      (answer) => live && setCheck(answer.tenant ? "known" : "unknown"),
      // An unreachable cloud says nothing against the address; the till must open offline.
      () => live && setCheck("known"),
    );
    return () => {
      live = false;
    };
  }, [client, local]);
  if (check === "checking") return <LoadingScreen />;
  if (check === "unknown") return <FullScreen title={t("gates.unknownAddress")} />;
  return <>{children}</>;
}
