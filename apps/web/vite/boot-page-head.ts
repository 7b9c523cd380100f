import type { Plugin } from "vite";

const MARKER = "<!-- wn-boot-head -->";
// The faces of the first screen: the regular text, and the bold of the boot card's name and the
// gates' headings. The window paints nothing while a face it needs is still loading, so one found
// only when React first draws holds the first frame back by its whole fetch. 600 loads when drawn.
const PRELOADED = [
  "ibm-plex-sans-arabic-arabic-400-normal.woff2",
  "ibm-plex-sans-arabic-latin-400-normal.woff2",
  "ibm-plex-sans-arabic-arabic-700-normal.woff2",
  "ibm-plex-sans-arabic-latin-700-normal.woff2",
];
const ENTRY = /^\s*<script type="module" crossorigin src="\/assets\/[^"]+"><\/script>\n/m;
const STYLESHEET = /^\s*<link rel="stylesheet" crossorigin href="\/assets\/[^"]+">\n/m;

function take(html: string, pattern: RegExp): [string, string] {
  const match = pattern.exec(html);
  if (!match) throw new Error(`the built boot page lacks ${pattern.source}`);
  return [match[0].trim(), html.replace(pattern, "")];
}

// Writes the boot page's head in its fixed order at the marker: the preloads of the built
// first-screen faces, then the entry module and the main style sheet (Vite puts those last).
export function bootPageHead(): Plugin {
  return {
    name: "wn-boot-page-head",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(html, ctx) {
        const assets = Object.values(ctx.bundle ?? {});
        const preloads = PRELOADED.map((source) => {
          const asset = assets.find((a) => a.type === "asset" && a.originalFileNames.some((n) => n.endsWith(source)));
          if (!asset) throw new Error(`font ${source} is not in the build`);
          return `<link rel="preload" href="/${asset.fileName}" as="font" type="font/woff2" crossorigin />`;
        });
        const [entry, rest] = take(html, ENTRY);
        const [stylesheet, page] = take(rest, STYLESHEET);
        if (!page.includes(MARKER)) throw new Error(`index.html lacks ${MARKER}`);
        return page.replace(MARKER, [...preloads, entry, stylesheet].join("\n    "));
      },
    },
  };
}
