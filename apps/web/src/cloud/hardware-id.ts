// The machine's fingerprint for cloud calls. The host runtime hands it over once it
// has read it; until then, or when it is empty, calls go without it.
export interface HardwareIdCell {
  report(id: string): void;
  current(): string;
}

export function createHardwareIdCell(): HardwareIdCell {
  let hardwareId = "";
  return {
    report: (id) => {
      hardwareId = id.trim();
    },
    current: () => hardwareId,
  };
}
