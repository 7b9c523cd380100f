// The one check every write path makes before it writes: the signed-in staff member, read at the moment
// of the write (staff switch at the till), must hold the action. A refusal names the action, whose
// "denied." text the screen shows.
import { actionRights, type WriteAction } from "./actions";
import type { StaffMember } from "./rights";

export interface Actor {
  readonly staff: (StaffMember & { readonly extraPermissions?: readonly string[] }) | null;
  readonly tenantId: string | null;
}

export class RightDenied extends Error {
  override readonly name = "RightDenied";
  readonly code = "right_denied";
  constructor(readonly action: WriteAction) {
    super(`the signed-in staff member may not do this: ${action}`);
  }
  /** The text key the screens show. */
  get textKey(): string {
    return `denied.${this.action}`;
  }
}

export interface WriteGuard {
  /** Whether the action is allowed now. */
  may(action: WriteAction): boolean;
  /** Throws RightDenied unless the action is allowed now. */
  require(action: WriteAction): void;
}

export function writeGuard(actor: () => Actor, now: () => Date = () => new Date()): WriteGuard {
  const may = (action: WriteAction) => {
    const { staff, tenantId } = actor();
    return actionRights(staff, { tenantId, now: now(), extraPermissions: staff?.extraPermissions })[action];
  };
  return {
    may,
    require(action) {
      if (!may(action)) throw new RightDenied(action);
    },
  };
}

/** A controller's message for a write refused for want of its right. */
export type DeniedMessage = { readonly kind: "denied"; readonly action: WriteAction };

/**
 * The object with each named (asynchronous) write asking the guard first: for repositories handed to screens
 * whole. One action covers every member; a map names the writes and their actions, the other members pass.
 * A denied write rejects with RightDenied before it touches the database.
 */
export function guardWrites<T extends object>(target: T, actions: WriteAction | { readonly [K in keyof T]?: WriteAction }, guard: WriteGuard): T {
  const wrapped = { ...target };
  const names = (typeof actions === "string" ? Object.keys(target) : Object.keys(actions)) as (keyof T)[];
  for (const name of names) {
    const action = typeof actions === "string" ? actions : actions[name]!;
    const write = target[name] as (...args: unknown[]) => unknown;
    wrapped[name] = (async (...args: unknown[]) => {
      guard.require(action);
      return write(...args);
    }) as T[typeof name];
  }
  return wrapped;
}

/** Runs the write only when the action is allowed now; else answers its denial and writes nothing. */
export async function guarded<M>(guard: WriteGuard, action: WriteAction, write: () => Promise<M>): Promise<M | DeniedMessage> {
  return guard.may(action) ? write() : { kind: "denied", action };
}
