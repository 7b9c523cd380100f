// The desktop bridge, loaded only when the page runs in the desktop window.
import { logWarning } from "../../common/log";
import { createDesktopSqliteDriver, destroyDesktopDatabase } from "../../local-db/driver";
import { hostRuntime, type HostRuntime } from "../host-runtime";
import type { InvokeFn } from "../native-invoker";
import { createDesktopCommands } from "./commands";
import { createInvokeCommand } from "./invoke-command";
import { nativeInvoke } from "./native";
import { createDesktopPlatform } from "./platform";

async function readHubListening(invoke: InvokeFn): Promise<boolean> {
  try {
    const view = await createDesktopCommands(createInvokeCommand(invoke)).lanHubSettings();
    return (view as { listening?: unknown } | null)?.listening === true;
  } catch (error) {
    logWarning("could not read whether this device's LAN hub is listening", error);
    return false;
  }
}

export async function buildDesktopRuntime(invoke: InvokeFn = nativeInvoke): Promise<HostRuntime> {
  const lanHubListening = await readHubListening(invoke);
  // One set of commands for every driver, so each knows when another file took the one connection.
  const commands = createDesktopCommands(createInvokeCommand(invoke));
  return hostRuntime("desktop", createDesktopPlatform({ invoke, lanHubListening }), {
    createSqliteDriver: (fileName) => createDesktopSqliteDriver(fileName, commands),
    destroySqliteDatabase: (fileName) => destroyDesktopDatabase(fileName, commands),
  });
}
