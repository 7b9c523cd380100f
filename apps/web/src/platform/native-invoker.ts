import { lazily } from "./lazy";
import { DESKTOP_INTERNALS, DESKTOP_PUBLIC_API, readGlobal, type GlobalScope } from "./globals";

export interface InvokeOptions {
  headers?: Record<string, string>;
}
export type InvokeFn = (command: string, args?: unknown, options?: InvokeOptions) => Promise<unknown>;

// The shell's invoke function: the internals object's, else the public object's core.invoke, else its invoke.
export function findInvoke(scope: GlobalScope = globalThis): InvokeFn | undefined {
  const internals = readGlobal(scope, DESKTOP_INTERNALS);
  const publicApi = readGlobal(scope, DESKTOP_PUBLIC_API);
  const owners = [internals, readGlobal(publicApi, "core"), publicApi];
  for (const owner of owners) {
    const invoke = readGlobal(owner, "invoke");
    if (typeof invoke === "function") return (...args) => invoke.apply(owner, args) as Promise<unknown>;
  }
  return undefined;
}

function lookUpShellInvoke(): InvokeFn {
  const invoke = findInvoke();
  if (!invoke) throw new Error("not running inside the desktop window shell's web view: no invoke function");
  return invoke;
}

// An invoke function that finds the real one on its first call. Concurrent first calls share one
// lookup; a failed lookup is forgotten, so the next call looks again. Once found, a call goes to
// the shell in the same turn it is made, so the calls of one turn travel together.
export function createNativeInvoker(source?: { invoke?: InvokeFn; load?: () => Promise<InvokeFn> }): InvokeFn {
  if (source?.invoke) return source.invoke;
  const resolve = lazily(source?.load ?? (async () => lookUpShellInvoke()));
  let found: InvokeFn | undefined;
  return (command, args, options) => {
    if (!found) {
      return resolve().then((invoke) => {
        found = invoke;
        return invoke(command, args, options);
      });
    }
    try {
      return found(command, args, options);
    } catch (error) {
      return Promise.reject(error);
    }
  };
}
