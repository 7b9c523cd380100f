import type { ComponentType, LazyExoticComponent } from "react";
import type { BootMarks } from "./boot-marks";
import type { LanguageController } from "../i18n/language-controller";
import type { ShopReplicas } from "../local-db/shop-replicas";
import type { OfflineLock } from "../staff/offline/offline-lock";
import type { PageLockSlot } from "../staff/offline/page-lock";
import type { RouteName } from "./routes/route-table";

export type ScreenComponent = LazyExoticComponent<ComponentType> | ComponentType;

// What the entry module hands the application: nothing here is a page-wide singleton.
export interface AppServices {
  languages: LanguageController;
  replicas: ShopReplicas;
  // The screen of each route; routes not built yet show their title.
  screens: Partial<Record<RouteName, ScreenComponent>>;
  // Whether this page runs in the desktop program (no shop-address check there).
  desktop: boolean;
  boot: BootMarks;
  // Lets known staff in while the cloud is out of reach. Without it the signed-in shop makes the page's
  // lock in `pageLock` on first use (so its code loads with the shop's files, not the entry); a gate drawn
  // on its own without either signs in through the cloud only.
  offlineLock?: OfflineLock;
  pageLock?: PageLockSlot;
}
