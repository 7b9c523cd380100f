import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { bootPageHead } from "./vite/boot-page-head.ts";
import { bundleReport } from "./vite/bundle-report.ts";
import { DESKTOP_BRIDGE_CHUNK, serviceWorker } from "./vite/service-worker.ts";
import { workerOptions } from "./vite/worker-options.ts";

const desktopBridge = fileURLToPath(new URL("./src/platform/desktop/bridge.ts", import.meta.url));

// The built files land in web/dist at the top of the repository, where the
// native build picks them up and embeds them.
export default defineConfig({
  plugins: [
    react(),
    bootPageHead(),
    serviceWorker(fileURLToPath(new URL("./src/sw.ts", import.meta.url))),
    bundleReport(process.env.WENDRILO_BUNDLE_REPORT),
  ],
  worker: workerOptions,
  build: {
    outDir: fileURLToPath(new URL("../../web/dist", import.meta.url)),
    emptyOutDir: true,
    rollupOptions: {
      output: {
        // The desktop bridge keeps a fixed module name so the service worker can leave it out.
        chunkFileNames: (chunk) =>
          chunk.facadeModuleId === desktopBridge ? `assets/${DESKTOP_BRIDGE_CHUNK}-[hash].js` : "assets/[name]-[hash].js",
      },
    },
  },
});
