// Every Arabic text. The page's entry holds only the first screens' files (see bundles.ts); this
// module is loaded on its own once the page is up, and the files the entry already holds are shared.
import { mergeFiles, type Bundle } from "./bundles";

const files = import.meta.glob<Bundle>("./bundles/ar/*.json", { eager: true, import: "default" });

export const arabicWhole = (): Bundle => mergeFiles(files);
