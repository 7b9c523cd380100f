import type { InvokeFn } from "../native-invoker";

export interface DesktopHardwareId {
  // The machine's identity, or null when the program answered nothing usable.
  get(): Promise<string | null>;
}

export function createDesktopHardwareId(invoke: InvokeFn): DesktopHardwareId {
  return {
    get: async () => {
      const answer = await invoke("wendrilo_hardware_id", {});
      if (typeof answer !== "string") return null;
      const id = answer.trim();
      return id === "" ? null : id;
    },
  };
}
