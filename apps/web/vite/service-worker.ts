import { join } from "node:path";
import { build, type Plugin } from "vite";
import { injectManifest } from "workbox-build";

export const DESKTOP_BRIDGE_CHUNK = "wendrilo-desktop";

// What the page needs offline. Left out: the desktop bridge and what only it loads (the desktop
// serves its own files), the SQLite WebAssembly module, the worker itself, the icons only the
// browser chrome asks for, and the faces of scripts other than Arabic and Latin (the worker caches
// those when a language first draws them).
const PRECACHED = [
  "index.html",
  "manifest.webmanifest",
  "registerSW.js",
  "icon.svg",
  "icon-maskable.svg",
  "icon-192.png",
  "icon-512.png",
  "icon-maskable-192.png",
  "icon-maskable-512.png",
  "assets/**/*.{js,css}",
  "assets/ibm-plex-sans-arabic-*.woff2",
];
const NOT_PRECACHED = ["sw.js"];

/** What the bundle tells of a built file. */
interface BundleChunk {
  type: "chunk";
  fileName: string;
  isEntry: boolean;
  imports: readonly string[];
  dynamicImports: readonly string[];
}
type BundleFile = BundleChunk | { type: "asset" };

/**
 * The chunks that only the desktop loads: those a browser cannot reach from the
 * page's entries without going through the desktop bridge (the desktop printer,
 * its fingerprint reader, ...). The desktop serves its own files, so caching them
 * would only weigh on every browser.
 */
export function desktopOnlyChunks(bundle: Readonly<Record<string, BundleFile>>): string[] {
  const chunks = Object.values(bundle).filter((file): file is BundleChunk => file.type === "chunk");
  const byName = new Map(chunks.map((chunk) => [chunk.fileName, chunk]));
  const reached = new Set<string>();
  const visit = (fileName: string) => {
    const chunk = byName.get(fileName);
    if (!chunk || reached.has(fileName) || fileName.startsWith(`assets/${DESKTOP_BRIDGE_CHUNK}-`)) return;
    reached.add(fileName);
    for (const next of [...chunk.imports, ...chunk.dynamicImports]) visit(next);
  };
  for (const chunk of chunks) if (chunk.isEntry) visit(chunk.fileName);
  return chunks.filter((chunk) => !reached.has(chunk.fileName)).map((chunk) => chunk.fileName);
}

// After the page's build, bundles src/sw.ts into <outDir>/sw.js and writes the precache list into it.
export function serviceWorker(source: string): Plugin {
  let outDir = "";
  let desktopOnly: string[] = [];
  return {
    name: "wn-service-worker",
    apply: "build",
    configResolved(config) {
      outDir = config.build.outDir;
    },
    generateBundle(_options, bundle) {
      desktopOnly = desktopOnlyChunks(bundle);
    },
    async closeBundle() {
      await build({
        configFile: false,
        logLevel: "warn",
        // Workbox keeps its debug logging behind this check.
        define: { "process.env.NODE_ENV": JSON.stringify("production") },
        build: {
          outDir,
          emptyOutDir: false,
          copyPublicDir: false,
          lib: { entry: source, formats: ["iife"], name: "wnServiceWorker", fileName: () => "sw.js" },
        },
      });
      const swPath = join(outDir, "sw.js");
      const { warnings } = await injectManifest({
        swSrc: swPath,
        swDest: swPath,
        globDirectory: outDir,
        globPatterns: PRECACHED,
        globIgnores: [...NOT_PRECACHED, ...desktopOnly],
        // Vite names every file under assets/ by its content hash, so the URL is its revision.
        dontCacheBustURLsMatching: /^assets\//,
        maximumFileSizeToCacheInBytes: 16 * 1024 * 1024,
      });
      if (warnings.length > 0) throw new Error(`service worker precache: ${warnings.join("; ")}`);
    },
  };
}
