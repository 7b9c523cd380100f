import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The built files land in web/dist at the top of the repository, where the
// native build picks them up and embeds them.
export default defineConfig({
  plugins: [react()],
  // The replica worker loads SQLite's WebAssembly build as an ES module.
  worker: { format: "es" },
  build: {
    outDir: fileURLToPath(new URL("../../web/dist", import.meta.url)),
    emptyOutDir: true,
  },
});
