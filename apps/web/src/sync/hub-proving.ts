// The hub serves a till only with access tokens it has seen the cloud accept, and a till
// goes through the hub only when its own cloud call fails. So while the cloud is
// reachable a paired till lets its hub see each new token, each new pairing and the
// cloud's return, by sending its next pull through the hub (which relays it).
export interface HubProving {
  /** A direct cloud call answered. */
  cloudAnswered(): void;
  /** A direct cloud call failed on the network. */
  cloudFailed(): void;
  /** Whether a pull under this pairing and token should go through the hub first. */
  due(pairing: string, token: string): boolean;
  /** One attempt per pairing, token and return of the cloud, whatever its outcome. */
  attempted(pairing: string, token: string): void;
}

export function createHubProving(): HubProving {
  let proven: string | null = null;
  let cloudLost = false;
  let cloudReturned = false;
  const keyOf = (pairing: string, token: string) => `${pairing}\n${token}`;
  return {
    cloudAnswered() {
      if (cloudLost) cloudReturned = true;
      cloudLost = false;
    },
    cloudFailed() {
      cloudLost = true;
    },
    due: (pairing, token) => cloudReturned || proven !== keyOf(pairing, token),
    attempted(pairing, token) {
      proven = keyOf(pairing, token);
      cloudReturned = false;
    },
  };
}
