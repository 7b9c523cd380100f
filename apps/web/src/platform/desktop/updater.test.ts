import { afterEach, describe, expect, it, vi } from "vitest";
import type { InvokeFn } from "../native-invoker";
import { CHANNELS_GLOBAL, createChannels } from "./channel";
import type { DownloadProgress } from "./download-progress";
import { createShellPlugins, type DownloadEvent, type ShellUpdate } from "./plugins";
import { createDesktopUpdater, NO_UPDATE_CHECKED } from "./updater";

const channels = () => (globalThis as unknown as Record<string, Record<number, (event: DownloadEvent) => void>>)[CHANNELS_GLOBAL]!;

const update: ShellUpdate = { rid: 7, currentVersion: "1.4.0", version: "1.5.0", date: "2025-01-02T00:00:00Z", body: null };

// A stand-in for the shell: answers the check, and for the download streams the given events into
// the channel the page passed, as the shell does, by the channel's serialised id.
function shell(checkAnswer: ShellUpdate | null | Error, events: DownloadEvent[] = []) {
  const calls: string[] = [];
  const invoke: InvokeFn = async (command, args) => {
    calls.push(command);
    if (command === "plugin:updater|check") {
      if (checkAnswer instanceof Error) throw checkAnswer;
      return checkAnswer;
    }
    if (command === "plugin:updater|download_and_install") {
      const { onEvent, rid } = JSON.parse(JSON.stringify(args)) as { onEvent: { __wnChannel: number }; rid: number };
      expect(rid).toBe(7);
      const deliver = channels()[onEvent.__wnChannel]!;
      for (const event of events) deliver(event);
      return null;
    }
    throw new Error(`unexpected ${command}`);
  };
  const answer = (next: ShellUpdate | null | Error) => {
    checkAnswer = next;
  };
  return { updater: createDesktopUpdater(createShellPlugins(invoke), createChannels()), calls, answer };
}

afterEach(() => {
  delete (globalThis as Record<string, unknown>)[CHANNELS_GLOBAL];
});

describe("desktop updater", () => {
  it("refuses to install before a check found an update", async () => {
    const { updater, calls } = shell(null);
    await expect(updater.downloadAndInstall()).rejects.toThrow(NO_UPDATE_CHECKED);
    await expect(updater.check()).resolves.toBeNull();
    await expect(updater.downloadAndInstall()).rejects.toThrow(
      "[@wendrilo/platform] no update to install: call check() first and act on its result",
    );
    expect(calls).toEqual(["plugin:updater|check"]);
  });

  it("forgets the update it found once a later check fails", async () => {
    const { updater, calls, answer } = shell(update);
    await updater.check();
    answer(new Error("network down"));
    await expect(updater.check()).rejects.toThrow("network down");
    await expect(updater.downloadAndInstall()).rejects.toThrow(NO_UPDATE_CHECKED);
    expect(calls).toEqual(["plugin:updater|check", "plugin:updater|check"]);
  });

  it("describes the update it found", async () => {
    await expect(shell(update).updater.check()).resolves.toEqual({
      version: "1.5.0",
      currentVersion: "1.4.0",
      notes: null,
      publishedAt: "2025-01-02T00:00:00Z",
    });
  });

  it.each<[string, DownloadEvent[], DownloadProgress[]]>([
    [
      "a known length",
      [
        { event: "Started", data: { contentLength: 100 } },
        { event: "Progress", data: { chunkLength: 40 } },
        { event: "Progress", data: { chunkLength: 70 } },
        { event: "Finished" },
      ],
      [
        { downloaded: 0, total: 100 },
        { downloaded: 40, total: 100 },
        { downloaded: 110, total: 100 },
        { downloaded: 100, total: 100 },
      ],
    ],
    [
      "no length and a bad chunk",
      [
        { event: "Started", data: { contentLength: null } },
        { event: "Progress", data: { chunkLength: Number.NaN } },
        { event: "Progress", data: { chunkLength: 5 } },
        { event: "Unknown" } as unknown as DownloadEvent,
        { event: "Finished" },
      ],
      [
        { downloaded: 0, total: null },
        { downloaded: 0, total: null },
        { downloaded: 5, total: null },
        { downloaded: 5, total: null },
      ],
    ],
  ])("reports download progress with %s", async (_, events, expected) => {
    const { updater } = shell(update, events);
    const onProgress = vi.fn<(progress: DownloadProgress) => void>();
    await updater.check();
    await updater.downloadAndInstall(onProgress);
    expect(onProgress.mock.calls.map(([p]) => p)).toEqual(expected);
    expect(Object.keys(channels())).toEqual([]);
  });
});
