import type { InvokeFn } from "../native-invoker";
import type { Channel } from "./channel";

// The window shell's plugin commands that the bridge uses. Their failures are the shell's own
// rejections, passed on unchanged.

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface ShellUpdate {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength?: number } }
  | { event: "Finished"; data?: unknown };

const plugin = (name: string, command: string) => `plugin:${name}|${command}`;

export function createShellPlugins(invoke: InvokeFn) {
  return Object.freeze({
    saveDialog: (options: { defaultPath?: string; filters?: DialogFilter[] }) =>
      invoke(plugin("dialog", "save"), { options }) as Promise<string | null>,
    openDialog: (options: { multiple?: boolean; directory?: boolean; filters?: DialogFilter[] }) =>
      invoke(plugin("dialog", "open"), {
        options: { multiple: false, directory: false, ...options },
      }) as Promise<string | string[] | null>,
    readFile: async (path: string, options: Record<string, unknown> = {}): Promise<Uint8Array> => {
      const answer = await invoke(plugin("fs", "read_file"), { path, options });
      return answer instanceof ArrayBuffer ? new Uint8Array(answer) : Uint8Array.from(answer as ArrayLike<number>);
    },
    writeFile: async (path: string, bytes: Uint8Array, options: Record<string, unknown> = {}): Promise<void> => {
      await invoke(plugin("fs", "write_file"), bytes, {
        headers: { path: encodeURIComponent(path), options: JSON.stringify(options) },
      });
    },
    restart: async (): Promise<void> => {
      await invoke(plugin("process", "restart"), {});
    },
    checkForUpdate: (options: Record<string, unknown> = {}) =>
      invoke(plugin("updater", "check"), options) as Promise<ShellUpdate | null>,
    downloadAndInstall: async (rid: number, onEvent: Channel<DownloadEvent>): Promise<void> => {
      await invoke(plugin("updater", "download_and_install"), { onEvent, rid });
    },
  });
}

export type ShellPlugins = ReturnType<typeof createShellPlugins>;
