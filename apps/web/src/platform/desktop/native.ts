import { createNativeInvoker } from "../native-invoker";
import { createDesktopCommands } from "./commands";
import { createInvokeCommand } from "./invoke-command";

// The page's one connection to the window shell, found on first use.
export const nativeInvoke = createNativeInvoker();
export const invokeCommand = createInvokeCommand(nativeInvoke);
export const desktopCommands = createDesktopCommands(invokeCommand);
