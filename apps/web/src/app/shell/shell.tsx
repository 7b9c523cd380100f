import { ToastProvider } from "@wendrilo/ui";
import { useEffect, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { StaffRecord } from "../../cloud/session/state";
import { useStaffRights } from "../use-staff-rights";
import { RouteScreen } from "../routes/route-screen";
import { FULL_SCREEN, type RouteName } from "../routes/route-table";
import type { ScreenComponent } from "../services";
import { Header } from "./header";
import { watchIdle } from "./idle-lock";
import { Navigation } from "./navigation";

interface ShellProps {
  route: RouteName;
  tab: string | null;
  staff: StaffRecord;
  shopName: string | null;
  screens: Partial<Record<RouteName, ScreenComponent>>;
  banner: ReactNode;
  syncBadge?: ReactNode;
  idleMinutes: number;
  onLock: () => void;
}

// The frame around every screen once a staff member is signed in.
export function Shell({ route, tab, staff, shopName, screens, banner, syncBadge, idleMinutes, onLock }: ShellProps) {
  const { t } = useTranslation();
  const rights = useStaffRights();
  const title = t(`routes.${route}`);
  useEffect(() => watchIdle(window, idleMinutes, onLock), [idleMinutes, onLock]);
  useEffect(() => {
    document.title = `${title} — ${t("app.productName")}`;
  }, [title, t]);

  const screen = <RouteScreen route={route} tab={tab} rights={rights} screens={screens} />;
  if (FULL_SCREEN.has(route)) {
    return (
      <ToastProvider dismissLabel={t("app.dismiss")}>
        <main id="wn-main" className="wn-full-screen">
          {screen}
        </main>
      </ToastProvider>
    );
  }
  return (
    <ToastProvider dismissLabel={t("app.dismiss")}>
      <div className="wn-shell">
        <a className="wn-skip-link" href="#wn-main">
          {t("app.skipLink")}
        </a>
        <Header shopName={shopName} staffName={staff.name} syncBadge={syncBadge} onLock={onLock} />
        {banner}
        <Navigation rights={rights} current={route} />
        <p className="wn-visually-hidden" aria-live="polite">
          {t("app.currentScreen", { screen: title })}
        </p>
        <main id="wn-main" className="wn-main" tabIndex={-1}>
          {screen}
        </main>
      </div>
    </ToastProvider>
  );
}
