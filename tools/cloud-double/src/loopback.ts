// The stand-in holds made-up shops, forgeable control routes and a fixed demo
// password: it must never be reachable from another machine.
export const LOOPBACK = "127.0.0.1";

export function checkBindAddress(host: string): string | null {
  return host === LOOPBACK ? null : `refusing to listen on ${JSON.stringify(host)}: the cloud stand-in binds ${LOOPBACK} only`;
}
