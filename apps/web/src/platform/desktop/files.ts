import type { ShellPlugins } from "./plugins";

export interface PickOptions {
  description?: string;
  extensions?: string[];
}

export interface DesktopFiles {
  save(suggestedName: string, bytes: Uint8Array): Promise<void>;
  pickAndRead(options?: PickOptions): Promise<{ name: string; bytes: Uint8Array } | null>;
}

// The file's own name: the last component after "\" or "/".
const baseName = (path: string) => path.slice(Math.max(path.lastIndexOf("\\"), path.lastIndexOf("/")) + 1);

export function createDesktopFiles(plugins: ShellPlugins): DesktopFiles {
  return {
    async save(suggestedName, bytes) {
      const path = await plugins.saveDialog({ defaultPath: suggestedName });
      if (path) await plugins.writeFile(path, bytes);
    },
    async pickAndRead(options = {}) {
      const filters = options.extensions?.length
        ? [{ name: options.description ?? "files", extensions: options.extensions.map((e) => e.replace(/^\./, "")) }]
        : undefined;
      const choice = await plugins.openDialog({ multiple: false, directory: false, filters });
      const path = Array.isArray(choice) ? choice[0] : choice;
      if (!path) return null;
      return { name: baseName(path), bytes: await plugins.readFile(path) };
    },
  };
}
