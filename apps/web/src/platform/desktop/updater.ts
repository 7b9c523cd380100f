import { PLATFORM_TAG } from "../errors";
import type { Channels } from "./channel";
import { downloadProgressTracker, type DownloadProgress } from "./download-progress";
import type { DownloadEvent, ShellPlugins, ShellUpdate } from "./plugins";

export interface AvailableUpdate {
  version: string;
  currentVersion: string;
  notes: string | null;
  publishedAt: string | null;
}

export interface DesktopUpdater {
  check(): Promise<AvailableUpdate | null>;
  downloadAndInstall(onProgress?: (progress: DownloadProgress) => void): Promise<void>;
  relaunch(): Promise<void>;
}

export const NO_UPDATE_CHECKED = `${PLATFORM_TAG} no update to install: call check() first and act on its result`;

export function createDesktopUpdater(plugins: ShellPlugins, channels: Channels): DesktopUpdater {
  // The update the last check found; a check that finds none, or fails, clears it.
  let found: ShellUpdate | null = null;
  return {
    async check() {
      found = null;
      found = await plugins.checkForUpdate();
      if (!found) return null;
      return {
        version: found.version,
        currentVersion: found.currentVersion,
        notes: found.body ?? null,
        publishedAt: found.date ?? null,
      };
    },
    async downloadAndInstall(onProgress) {
      if (!found) throw new Error(NO_UPDATE_CHECKED);
      const track = onProgress ? downloadProgressTracker(onProgress) : () => {};
      const channel = channels.open<DownloadEvent>(track);
      try {
        await plugins.downloadAndInstall(found.rid, channel);
      } finally {
        channel.close();
      }
    },
    relaunch: () => plugins.restart(),
  };
}
