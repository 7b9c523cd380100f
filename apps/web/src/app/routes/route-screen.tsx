import { Button, Notice, PageHeader } from "@wendrilo/ui";
import { Suspense } from "react";
import { useTranslation } from "react-i18next";
import type { StaffRights } from "../../staff/rights";
import { Boundary } from "../boundary";
import type { ScreenComponent } from "../services";
import { checkAccess } from "./access";
import { AccessDenied } from "./access-denied";
import { NotBuilt } from "./not-built";
import type { RouteName } from "./route-table";

interface RouteScreenProps {
  route: RouteName;
  tab: string | null;
  rights: StaffRights;
  screens: Partial<Record<RouteName, ScreenComponent>>;
}

// The current route's screen behind its access check, inside its own boundary.
export function RouteScreen({ route, tab, rights, screens }: RouteScreenProps) {
  const { t } = useTranslation();
  const title = t(`routes.${route}`);
  const access = checkAccess(route, tab, rights);
  if (!access.allowed) return <AccessDenied title={title} missing={access.missing} />;
  const Screen = screens[route];
  if (!Screen) return <NotBuilt title={title} />;
  return (
    <Boundary
      resetKey={route}
      fallback={({ chunk, retry }) => (
        <section className="wn-screen-failed" aria-labelledby="wn-screen-title">
          <PageHeader title={title} />
          <Notice tone="error" data-chunk-failed={chunk ? "true" : undefined}>
            {t(chunk ? "app.chunkFailed" : "app.screenFailed")}
          </Notice>
          {/* A module that failed once stays failed in this page; only a reload fetches it again. */}
          <Button variant="primary" onClick={chunk ? () => window.location.reload() : retry}>
            {t(chunk ? "app.reload" : "app.tryAgain")}
          </Button>
        </section>
      )}
    >
      <Suspense fallback={<p role="status">{t("app.loading")}</p>}>
        <Screen />
      </Suspense>
    </Boundary>
  );
}
