// Debian's Chromium, driven through playwright-core, with a fresh profile per launch.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type BrowserContext, type BrowserContextOptions } from "playwright-core";

export const distDir = fileURLToPath(new URL("../../../../web/dist", import.meta.url));

const FLAGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export interface Chromium {
  context: BrowserContext;
  close(): Promise<void>;
}

export async function launchChromium(options: Pick<BrowserContextOptions, "serviceWorkers" | "colorScheme"> = {}): Promise<Chromium> {
  const profile = await mkdtemp(join(tmpdir(), "wendrilo-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.WENDRILO_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: FLAGS,
    ...options,
  });
  return {
    context,
    close: async () => {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}
