export interface Capabilities {
  printing: boolean;
  rawPrinting: boolean;
  cashDrawer: boolean;
  hardwareId: boolean;
  autoUpdate: boolean;
  lanHubDiscovery: boolean;
  lanHubListening: boolean;
  liveScale: boolean;
}

// What the screens see before the host runtime has resolved: nothing a page cannot do itself.
export const NO_CAPABILITIES: Readonly<Capabilities> = Object.freeze({
  printing: false,
  rawPrinting: false,
  cashDrawer: false,
  hardwareId: false,
  autoUpdate: false,
  lanHubDiscovery: false,
  lanHubListening: false,
  liveScale: false,
});
