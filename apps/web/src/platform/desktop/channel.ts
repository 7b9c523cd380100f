import { readGlobal } from "../globals";

// Where the shell delivers the messages of a callback channel: it evaluates
// `__WENDRILO_CHANNELS__[id](message)` on the page, in the order the messages were sent.
export const CHANNELS_GLOBAL = "__WENDRILO_CHANNELS__";

type Registry = Record<number, (message: unknown) => void>;

let nextId = 1;

function registry(): Registry {
  const scope = globalThis as unknown as Record<string, unknown>;
  const existing = readGlobal(scope, CHANNELS_GLOBAL);
  if (typeof existing === "object" && existing !== null) return existing as Registry;
  const created: Registry = {};
  scope[CHANNELS_GLOBAL] = created;
  return created;
}

// A channel that a plugin command streams messages into. It travels in a command's arguments as
// {"__wnChannel": id}; close it once the command has settled.
export class Channel<T> {
  readonly id = nextId++;
  constructor(onMessage: (message: T) => void) {
    registry()[this.id] = onMessage as (message: unknown) => void;
  }
  close(): void {
    delete registry()[this.id];
  }
  toJSON(): { __wnChannel: number } {
    return { __wnChannel: this.id };
  }
}
