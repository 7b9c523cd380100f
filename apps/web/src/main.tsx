import "@wendrilo/ui/styles.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/app";
import { startUpdateWatch } from "./app/update-watch";
import { HostRuntimeProvider } from "./platform/runtime-context";

const root = document.getElementById("root");
if (!root) throw new Error("the boot page has no #root element");
createRoot(root).render(
  <StrictMode>
    <HostRuntimeProvider>
      <App />
    </HostRuntimeProvider>
  </StrictMode>,
);

if ("serviceWorker" in navigator) {
  startUpdateWatch({ container: navigator.serviceWorker, document, reload: () => window.location.reload() });
}
