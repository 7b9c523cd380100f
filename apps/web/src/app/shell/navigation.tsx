import { useTranslation } from "react-i18next";
import type { StaffRights } from "../../staff/rights";
import { firstReachable } from "../routes/access";
import { navigate } from "../routes/navigate";
import { routePath } from "../routes/path";
import { AREAS, ROUTES, type RouteName } from "../routes/route-table";

export interface NavTarget {
  route: RouteName;
  tab: string | null;
}

// The routes of each area that this staff member can reach, in the table's order.
export function reachableByArea(rights: StaffRights) {
  return AREAS.map(({ area }) => ({
    area,
    targets: ROUTES.filter((spec) => spec.area === area)
      .map((spec) => firstReachable(spec.name, rights))
      .filter((target): target is NavTarget => target !== null),
  })).filter((group) => group.targets.length > 0);
}

export function Navigation({ rights, current }: { rights: StaffRights; current: RouteName }) {
  const { t } = useTranslation();
  const open = (target: NavTarget) => (event: React.MouseEvent) => {
    event.preventDefault();
    navigate(target.route, target.tab);
    // Choosing the screen that is already open goes back to where its work starts (the sales screen's scan field).
    if (target.route === current) document.querySelector<HTMLElement>("main [data-screen-start]")?.focus();
  };
  const link = (target: NavTarget) => (
    <li key={target.route}>
      <a href={routePath(target.route, target.tab)} aria-current={target.route === current ? "page" : undefined} onClick={open(target)}>
        {t(`routes.${target.route}`)}
      </a>
    </li>
  );
  return (
    <nav className="wn-nav" aria-label={t("app.navigation")}>
      <ul>{link({ route: "home", tab: null })}</ul>
      {reachableByArea(rights).map((group) => (
        // Headed, not named: a named section is a landmark, and "Store" would repeat a screen's own region.
        <section key={group.area}>
          <h2>{t(`areas.${group.area}`)}</h2>
          <ul>{group.targets.map(link)}</ul>
        </section>
      ))}
    </nav>
  );
}
