import { readGlobal } from "../globals";

// Where the shell delivers the messages of a callback channel: it evaluates
// `__WENDRILO_CHANNELS__[id](message)` on the page, in the order the messages were sent.
export const CHANNELS_GLOBAL = "__WENDRILO_CHANNELS__";

type Registry = Record<number, (message: unknown) => void>;

function registry(scope: object): Registry {
  const existing = readGlobal(scope, CHANNELS_GLOBAL);
  if (typeof existing === "object" && existing !== null) return existing as Registry;
  const created: Registry = {};
  (scope as Record<string, unknown>)[CHANNELS_GLOBAL] = created;
  return created;
}

// A channel that a plugin command streams messages into. It travels in a command's arguments as
// {"__wnChannel": id}; close it once the command has settled.
export interface Channel<T> {
  readonly id: number;
  close(): void;
  toJSON(): { __wnChannel: number };
}

export interface Channels {
  open<T>(onMessage: (message: T) => void): Channel<T>;
}

/** The page's channels; make one per page, for the ids it hands out are its own. */
export function createChannels(scope: object = globalThis): Channels {
  let nextId = 1;
  return {
    open<T>(onMessage: (message: T) => void): Channel<T> {
      const id = nextId++;
      registry(scope)[id] = onMessage as (message: unknown) => void;
      return {
        id,
        close: () => {
          delete registry(scope)[id];
        },
        toJSON: () => ({ __wnChannel: id }),
      };
    },
  };
}
