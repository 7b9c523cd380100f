// The host runtime hands over the machine's fingerprint once it has read it; until
// then, or when it is empty, calls go without it.
let hardwareId = "";

export function reportHardwareId(id: string): void {
  hardwareId = id.trim();
}

export function currentHardwareId(): string {
  return hardwareId;
}
