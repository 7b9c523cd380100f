import { scanEveryScreenIn } from "./every-screen-scan";

scanEveryScreenIn("en");
