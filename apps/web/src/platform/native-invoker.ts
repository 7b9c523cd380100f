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
// lookup; a failed lookup is forgotten, so the next call looks again.
export function createNativeInvoker(source?: { invoke?: InvokeFn; load?: () => Promise<InvokeFn> }): InvokeFn {
  if (source?.invoke) return source.invoke;
  const resolve = lazily(source?.load ?? (async () => lookUpShellInvoke()));
  return async (command, args, options) => (await resolve())(command, args, options);
}
