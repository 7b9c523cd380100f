import { writeFileSync } from "node:fs";
import type { Plugin } from "vite";

// What each built chunk holds, its modules largest first (their size before minifying), written
// to a file by hand-run builds: WENDRILO_BUNDLE_REPORT=<file> npx vite build. The entry chunk's
// share is what the window parses before the first screen.
export function bundleReport(file: string | undefined): Plugin | null {
  if (!file) return null;
  return {
    name: "wn-bundle-report",
    apply: "build",
    generateBundle(_options, bundle) {
      const lines: string[] = [];
      for (const chunk of Object.values(bundle)) {
        if (chunk.type !== "chunk") continue;
        lines.push(`${chunk.fileName} ${Buffer.byteLength(chunk.code)} bytes${chunk.isEntry ? " (entry)" : ""}`);
        const modules = Object.entries(chunk.modules).sort(([, a], [, b]) => b.renderedLength - a.renderedLength);
        for (const [id, module] of modules) lines.push(`  ${module.renderedLength} ${id}`);
      }
      writeFileSync(file, lines.join("\n") + "\n");
    },
  };
}
