// The device keys of the host the page runs in: on the desktop the native pepper, in a browser the web view's own.
import { createDesktopDeviceKeys } from "./desktop-device-keys";
import type { DeviceKeys } from "./device-keys";
import { createWebDeviceKeys } from "./web-device-keys";

export async function makeHostDeviceKeys(desktop: boolean): Promise<DeviceKeys> {
  const web = await createWebDeviceKeys();
  if (!desktop) return web;
  const { desktopCommands } = await import("../../platform/desktop/native");
  return createDesktopDeviceKeys(web, desktopCommands.devicePepperMac);
}
