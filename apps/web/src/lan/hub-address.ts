// A hub address as the cashier types it: a host name or IPv4 address and an optional
// decimal port. No scheme, no path, no IPv6.
export interface HubAddress {
  host: string;
  port: number;
}

const ADDRESS = /^([A-Za-z0-9.-]{1,253})(?::(\d{1,5}))?$/u;

export function parseHubAddress(text: string, defaultPort: number): HubAddress | null {
  const match = ADDRESS.exec(text.trim());
  if (!match) return null;
  const port = match[2] === undefined ? defaultPort : Number(match[2]);
  if (!Number.isInteger(port) || port < 1 || port > 65535) return null;
  return { host: match[1]!, port };
}
