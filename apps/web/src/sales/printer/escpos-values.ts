// Parameter checks for ESC/POS commands: a value out of range stops the job rather than being
// truncated into a different command.

/** A one-byte parameter, named as the error message shows it. */
export function byteParam(name: string, value: number): number {
  if (!Number.isInteger(value) || value < 0 || value > 255) {
    throw new RangeError(`${name} must be an integer 0..255, got ${value}`);
  }
  return value;
}

/** A two-byte parameter, low byte first. */
export function wordParam(value: number): [number, number] {
  if (!Number.isInteger(value) || value < 0 || value > 65535) {
    throw new RangeError(`value must be an integer 0..65535, got ${value}`);
  }
  return [value & 0xff, value >> 8];
}

/** A parameter with its own bounds and message; gives the value when it is an integer within them. */
export function boundedParam(value: number, low: number, high: number, message: string): number {
  if (!Number.isInteger(value) || value < low || value > high) throw new RangeError(message);
  return value;
}
