// What a browser test of the till starts with: the built till served from its files, a Chromium with service
// workers blocked, and the cloud stand-in on a port of its own that the browser reaches at the build's cloud
// origin. They end together.
import type { CloudDouble } from "@wendrilo/cloud-double/server";
import { distDir, launchChromium, type Chromium } from "./chromium";
import { startCloudOnOwnPort } from "./cloud-on-own-port";
import { serveStatic, type StaticServer } from "./static-server";

export interface ServedTill {
  server: StaticServer;
  browser: Chromium;
  cloud: CloudDouble;
  close(): Promise<void>;
}

export async function serveTill(): Promise<ServedTill> {
  const server = await serveStatic(distDir);
  // What started before a failure ends with it.
  const browser = await launchChromium({ serviceWorkers: "block" }).catch(async (failure: unknown) => {
    await server.close();
    throw failure;
  });
  const cloud = await startCloudOnOwnPort(browser.context).catch(async (failure: unknown) => {
    await browser.close();
    await server.close();
    throw failure;
  });
  return {
    server,
    browser,
    cloud,
    async close() {
      await browser.close();
      await cloud.close();
      await server.close();
    },
  };
}
