import { join } from "node:path";
import { build, type Plugin } from "vite";
import { injectManifest } from "workbox-build";

export const DESKTOP_BRIDGE_CHUNK = "wendrilo-desktop";

// What the page needs offline. Left out: the desktop bridge (the desktop serves its own files), the
// SQLite WebAssembly module, the worker itself, and the icons only the browser chrome asks for.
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
  "assets/**/*.{js,css,woff2}",
];
const NOT_PRECACHED = [`assets/${DESKTOP_BRIDGE_CHUNK}-*.js`, "sw.js"];

// After the page's build, bundles src/sw.ts into <outDir>/sw.js and writes the precache list into it.
export function serviceWorker(source: string): Plugin {
  let outDir = "";
  return {
    name: "wn-service-worker",
    apply: "build",
    configResolved(config) {
      outDir = config.build.outDir;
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
        globIgnores: NOT_PRECACHED,
        // Vite names every file under assets/ by its content hash, so the URL is its revision.
        dontCacheBustURLsMatching: /^assets\//,
        maximumFileSizeToCacheInBytes: 16 * 1024 * 1024,
      });
      if (warnings.length > 0) throw new Error(`service worker precache: ${warnings.join("; ")}`);
    },
  };
}
