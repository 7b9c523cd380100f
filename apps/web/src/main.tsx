import "@wendrilo/ui/styles.css";
import { StrictMode, Suspense, useEffect, useState, type ReactNode } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { App } from "./app/app";
import { createBootMarks } from "./app/boot-marks";
import { Boundary } from "./app/boundary";
import { isDisplayPath } from "./app/display-path";
import { lazyScreen } from "./app/routes/lazy-screen";
import { underBase } from "./app/routes/path";
import { TextsGate } from "./app/texts-gate";
import { applyTheme } from "./app/theme";
import { startUpdateWatch } from "./app/update-watch";
import { createHardwareIdCell } from "./cloud/hardware-id";
import { SessionProvider } from "./cloud/session/session-provider";
import { createLanguageController } from "./i18n/language-controller";
import { LanguageProvider } from "./i18n/language-provider";
import { loadLanHubPort } from "./lan/lan-hub-port";
import { createDevicePurge, THIS_BUILD_PORTS } from "./local-db/purge";
import { createShopReplicas } from "./local-db/shop-replicas";
import { detectHost } from "./platform/host";
import { resolveHostRuntime } from "./platform/resolve-runtime";
import { HostRuntimeProvider } from "./platform/runtime-context";
import { SCREENS } from "./screens/screens";

const boot = createBootMarks();
boot.mark("script");
Object.assign(window, { __wendriloBoot: () => boot.read() });

const localStore = (() => {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
})();

applyTheme({ store: localStore, root: document.documentElement, prefersDark: window.matchMedia?.("(prefers-color-scheme: dark)") ?? null });

const desktop = detectHost() === "desktop";
if (desktop) {
  const moved = underBase(window.location.pathname);
  if (moved) window.history.replaceState(null, "", moved + window.location.search + window.location.hash);
}

// Asked for now, so that the bridge loads and answers while the first screen is drawn; the
// provider below is handed the same resolution and reports its failure.
resolveHostRuntime().catch(() => undefined);

if ("serviceWorker" in navigator) {
  startUpdateWatch({ container: navigator.serviceWorker, document, reload: () => window.location.reload() });
}
// The page's shop databases, opened through the host runtime; owed erases are kept in local storage.
const replicas = createShopReplicas({ resolveHost: () => resolveHostRuntime(), storage: () => globalThis.localStorage });
const purge = createDevicePurge(replicas, { ...THIS_BUILD_PORTS, lanPort: () => loadLanHubPort() });
const languages = createLanguageController({ store: localStore, root: document.documentElement });
// The machine's fingerprint, read once by the host runtime and carried by every cloud call after.
const hardwareId = createHardwareIdCell();
const languageReady = languages.start();

const root = document.getElementById("root");
if (!root) throw new Error("Mount failed: #root is missing from index.html");

// English bundles load before anything is drawn, so an English till never flashes Arabic.
function AfterLanguage({ children }: { children: ReactNode }) {
  const [ready, setReady] = useState(languages.product === "ar");
  useEffect(() => {
    void languageReady.then(() => setReady(true));
  }, []);
  return ready ? children : null;
}

// Once the first screen is painted and the host has answered, the rest of the texts load, so they are
// in before a shop needs them without their file queueing before the host's answers.
function Painted() {
  useEffect(() => {
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        boot.mark("painted");
        void resolveHostRuntime()
          .catch(() => undefined)
          .then(() => languages.ensure("ar"))
          .catch(() => undefined);
      }),
    );
  }, []);
  return null;
}

// Only the customer display's own page loads the display.
const CustomerDisplay = lazyScreen(async () => ({ default: (await import("./screens/display/customer-display")).CustomerDisplay }));

const page = isDisplayPath(window.location.pathname) ? (
  <TextsGate languages={languages} waiting={null}>
    <Suspense fallback={null}>
      <CustomerDisplay languages={languages} />
    </Suspense>
  </TextsGate>
) : (
  <SessionProvider purge={purge} hardwareId={hardwareId}>
    <App services={{ languages, replicas, screens: SCREENS, desktop, boot, pageLock: {} }} />
  </SessionProvider>
);

// Drawn within this task rather than on a later turn of the scheduler, so the till mounts as
// soon as its script has run.
const reactRoot = createRoot(root);
flushSync(() =>
  reactRoot.render(
    <StrictMode>
      <Boundary fallback={() => <p role="alert">{languages.i18n.t("app.mountFailed")}</p>}>
        <HostRuntimeProvider onHardwareId={hardwareId.report}>
          <LanguageProvider controller={languages}>
            <AfterLanguage>
              <Painted />
              {page}
            </AfterLanguage>
          </LanguageProvider>
        </HostRuntimeProvider>
      </Boundary>
    </StrictMode>,
  ),
);
boot.mark("render");
