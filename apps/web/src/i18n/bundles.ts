// Translation bundles are files bundles/<language>/<area>.json, one JSON object each.
// Every file of a language is merged into that language's bundle, so an area adds
// its texts by adding a file. Arabic is compiled in; the others load on demand.
import type { LanguageCode } from "./languages";

export type Bundle = { [key: string]: unknown };

const arabicFiles = import.meta.glob<Bundle>("./bundles/ar/*.json", { eager: true, import: "default" });
const otherFiles = import.meta.glob<Bundle>(["./bundles/*/*.json", "!./bundles/ar/*.json"], { import: "default" });

const isObject = (value: unknown): value is Bundle => typeof value === "object" && value !== null && !Array.isArray(value);

// Merges objects key by key, so two files may fill different parts of one area.
export function mergeBundles(parts: readonly Bundle[]): Bundle {
  const merged: Bundle = {};
  for (const part of parts) {
    for (const [key, value] of Object.entries(part)) {
      const held = merged[key];
      merged[key] = isObject(held) && isObject(value) ? mergeBundles([held, value]) : value;
    }
  }
  return merged;
}

const inOrder = <T>(files: Record<string, T>) =>
  Object.keys(files)
    .sort()
    .map((path) => [path, files[path]!] as const);

export const arabicBundle = (): Bundle => mergeBundles(inOrder(arabicFiles).map(([, bundle]) => bundle));

export type BundleLoader = (code: LanguageCode) => Promise<Bundle>;

// Loads every file of one language; the files of that folder only.
export const loadBundle: BundleLoader = async (code) => {
  if (code === "ar") return arabicBundle();
  const prefix = `./bundles/${code}/`;
  const loads = inOrder(otherFiles).filter(([path]) => path.startsWith(prefix));
  return mergeBundles(await Promise.all(loads.map(([, load]) => load())));
};
