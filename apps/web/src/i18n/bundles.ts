// Translation bundles are files bundles/<language>/<area>.json, one JSON object each.
// Every file of a language is merged into that language's bundle, so an area adds
// its texts by adding a file. Arabic is the last fallback of every language: the texts of the
// screens before sign-in are compiled in, the rest of Arabic and the other languages load on demand.
import type { LanguageCode } from "./languages";

export type Bundle = { [key: string]: unknown };

const firstArabicFiles = import.meta.glob<Bundle>(["./bundles/ar/app.json", "./bundles/ar/offline-sign-in.json"], {
  eager: true,
  import: "default",
});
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

// Files merged in the order of their paths, so a bundle does not depend on how they were found.
export const mergeFiles = (files: Record<string, Bundle>): Bundle => mergeBundles(inOrder(files).map(([, bundle]) => bundle));

// The Arabic texts of the screens drawn before a shop is signed in.
export const firstArabicBundle = (): Bundle => mergeFiles(firstArabicFiles);

export const loadWholeArabic = async (): Promise<Bundle> => (await import("./arabic-whole")).arabicWhole();

export type BundleLoader = (code: LanguageCode) => Promise<Bundle>;

// Loads every file of one language; the files of that folder only.
export const loadBundle: BundleLoader = async (code) => {
  if (code === "ar") return loadWholeArabic();
  const prefix = `./bundles/${code}/`;
  const loads = inOrder(otherFiles).filter(([path]) => path.startsWith(prefix));
  return mergeBundles(await Promise.all(loads.map(([, load]) => load())));
};
