import type { UserConfig } from "vite";

// The replica worker loads SQLite's WebAssembly build as an ES module.
export const workerOptions: UserConfig["worker"] = { format: "es" };
