import type { Route } from "../http.js";
import { activityRoutes } from "./activity.js";
import { assistantRoutes } from "./assistant.js";
import { branchRoutes } from "./branches.js";
import { channelRoutes } from "./channels.js";
import { domainRoutes } from "./domains.js";
import { etaRoutes } from "./eta.js";
import { exportRoutes } from "./exports.js";
import { fixedAnswerRoutes } from "./fixed-answers.js";
import { inboxRoutes } from "./inbox.js";
import { mediaRoutes } from "./media.js";
import { messagingRoutes } from "./messaging.js";
import { receiptLinkRoutes } from "./receipt-links.js";
import { socialRoutes } from "./social.js";
import { staffExtraRoutes } from "./staff-extras.js";
import { zatcaRoutes } from "./zatca.js";

// The cloud's areas beyond signing in and sync; listed before the routes with a parameter
// in the same place ("/api/orders/scan-and-go/sold" is no order uid).
export const areaRoutes: Route[] = [
  ...receiptLinkRoutes,
  ...inboxRoutes,
  ...branchRoutes,
  ...activityRoutes,
  ...exportRoutes,
  ...domainRoutes,
  ...channelRoutes,
  ...messagingRoutes,
  ...mediaRoutes,
  ...zatcaRoutes,
  ...etaRoutes,
  ...fixedAnswerRoutes,
  ...assistantRoutes,
  ...staffExtraRoutes,
  ...socialRoutes,
];
