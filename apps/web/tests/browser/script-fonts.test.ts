// Every language's own name on the lock screen draws in one of our bundled faces that covers its script,
// on a machine without Bengali, Devanagari or Urdu fonts of its own; the Urdu face is fetched only once the
// till speaks Urdu.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { LANGUAGES, type LanguageCode } from "../../src/i18n/languages";
import { openShop } from "./sign-in";
import { serveTill, type ServedTill } from "./served-till";

let served: ServedTill;
let page: Page;

beforeAll(async () => {
  served = await serveTill();
  page = await served.browser.context.newPage();
  await openShop(page, served.server.origin, served.cloud);
  await page.locator(".wn-language-picker").waitFor({ timeout: 60_000 });
});
afterAll(async () => {
  await served?.close();
});

const button = (code: LanguageCode) => `.wn-language-picker button[lang="${code}"]`;

// The faces the browser drew a button's text with, as it reports them: family, and whether it is a web font.
async function facesDrawing(selector: string): Promise<{ family: string; ours: boolean }[]> {
  await page.evaluate(() => document.fonts.ready);
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send("DOM.enable");
    await cdp.send("CSS.enable");
    const { root } = await cdp.send("DOM.getDocument", { depth: -1 });
    const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector });
    const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
    // A face of another weight reports its weight in its name ("IBM Plex Sans Arabic SemiBold").
    return fonts.map((font) => ({ family: font.familyName.replace(/ (Light|Regular|Medium|SemiBold|Bold)$/, ""), ours: font.isCustomFont }));
  } finally {
    await cdp.detach();
  }
}

// Whether a face of the family is loaded and the page's fonts hold every character of the text in it.
const loadedFor = (family: string, text: string) =>
  page.evaluate(
    ([f, t]) => [...document.fonts].some((face) => face.family.replaceAll('"', "") === f && face.status === "loaded") && document.fonts.check(`16px "${f}"`, t),
    [family, text] as const,
  );

const fetchedFonts = () =>
  page.evaluate(() => performance.getEntriesByType("resource").map((entry) => entry.name).filter((name) => name.endsWith(".woff2")));

describe("the languages' own names on the lock screen", () => {
  it.each([
    ["ar", "IBM Plex Sans Arabic"],
    ["en", "IBM Plex Sans Arabic"],
    ["ur", "IBM Plex Sans Arabic"],
    ["bn", "Noto Sans Bengali"],
    ["hi", "Noto Sans Devanagari"],
  ] as const)("%s draws in our %s", async (code, family) => {
    const name = LANGUAGES.find((language) => language.code === code)!.nativeName;
    expect(await page.locator(button(code)).textContent()).toBe(name);
    expect(await facesDrawing(button(code))).toEqual([{ family, ours: true }]);
    expect(await loadedFor(family, name)).toBe(true);
  });

  it("leaves the Urdu face unfetched until Urdu is chosen, then draws Urdu in it", async () => {
    expect((await fetchedFonts()).filter((url) => url.includes("nastaliq"))).toEqual([]);
    await page.locator(button("ur")).click();
    await page.waitForFunction(() => document.documentElement.lang === "ur");
    expect(await facesDrawing(button("ur"))).toEqual([{ family: "Noto Nastaliq Urdu", ours: true }]);
    expect(await loadedFor("Noto Nastaliq Urdu", "اردو")).toBe(true);
    expect((await fetchedFonts()).filter((url) => url.includes("nastaliq"))).not.toEqual([]);
  });
});
