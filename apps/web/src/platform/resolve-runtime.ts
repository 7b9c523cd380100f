import { logWarning } from "../common/log";
import { PlatformUnsupportedError } from "./errors";
import type { GlobalScope } from "./globals";
import { detectHost } from "./host";
import { hostRuntime, type HostRuntime } from "./host-runtime";
import { lazily } from "./lazy";
import { createWebPlatform, WEB_PLATFORM_KIND } from "./web/platform";

type RuntimeBuilder = () => Promise<HostRuntime>;

export interface ResolveOptions {
  // Where the host's globals are read; the page's global scope by default.
  scope?: GlobalScope;
  buildDesktop?: RuntimeBuilder;
  buildAndroid?: RuntimeBuilder;
}

// The browser keeps its shop database in a worker, loaded with the first database.
const webDatabases = {
  createSqliteDriver: async (fileName: string) =>
    (await import("../local-db/browser/worker-driver")).createWorkerSqliteDriver(fileName),
};

const webRuntime = (scope: GlobalScope) => hostRuntime("web", createWebPlatform(scope), webDatabases);

const buildDesktopFromBridge: RuntimeBuilder = async () => (await import("./desktop/bridge")).buildDesktopRuntime();

// This build carries no Android shell; a page inside one runs on the web ports.
const noAndroidShell: RuntimeBuilder = () =>
  Promise.reject(new PlatformUnsupportedError("androidShell", WEB_PLATFORM_KIND, "this build carries no Android shell"));

async function withWebFallback(build: RuntimeBuilder, host: string, scope: GlobalScope): Promise<HostRuntime> {
  try {
    return await build();
  } catch (error) {
    logWarning(`${host} runtime unavailable; falling back to web ports`, error);
    return webRuntime(scope);
  }
}

async function resolve(options: ResolveOptions): Promise<HostRuntime> {
  const scope = options.scope ?? globalThis;
  switch (detectHost(scope)) {
    case "desktop":
      return withWebFallback(options.buildDesktop ?? buildDesktopFromBridge, "desktop", scope);
    case "android":
      return withWebFallback(options.buildAndroid ?? noAndroidShell, "android", scope);
    case "web":
      return webRuntime(scope);
  }
}

const resolveOnce = lazily(() => resolve({}));

// The host runtime of this page, resolved once; a resolution that failed is tried again on the
// next call. A call with its own options (tests, tools) always resolves afresh.
export function resolveHostRuntime(options?: ResolveOptions): Promise<HostRuntime> {
  return options ? resolve(options) : resolveOnce();
}
