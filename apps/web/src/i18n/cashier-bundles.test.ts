import { describe, expect, it } from "vitest";
import { createLanguageController } from "./language-controller";

type Tree = { [key: string]: string | Tree };

const files = import.meta.glob<Tree>("./bundles/*/*.json", { eager: true, import: "default" });
const bundleFile = (code: string, area: string): Tree => files[`./bundles/${code}/${area}.json`] ?? {};
const areasOf = (code: string) =>
  Object.keys(files)
    .filter((path) => path.startsWith(`./bundles/${code}/`))
    .map((path) => path.slice(`./bundles/${code}/`.length, -".json".length));

const CASHIER_LANGUAGES = ["ur", "bn", "hi"] as const;

// What the cashier sees from the lock screen through a sale: the shell around the sales screen, the sales
// screen with its dialogs and the notices a sale can raise. "" is a whole area.
const CASHIER_SCREENS: Record<string, readonly string[]> = {
  sales: [""],
  posting: [""],
  app: ["app.skipLink", "app.currentScreen", "app.notBuilt", "app.backHome", "app.loading", "app.lock", "app.language", "app.navigation",
    "app.shop", "app.staff", "app.screenFailed", "app.chunkFailed", "app.reload", "app.tryAgain", "app.dismiss", "areas", "routes", "home", "lock"],
  sync: ["sync.badge"],
  receipts: ["receipts.till"],
  zatca: ["zatca.noStamp", "zatca.noStampMore", "zatca.stop"],
};

const leaves = (tree: Tree, prefix = ""): Array<[string, string]> =>
  Object.entries(tree).flatMap(([key, value]) => (typeof value === "string" ? [[prefix + key, value]] : leaves(value, `${prefix}${key}.`)));
const placeholders = (text: string) => [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((m) => m[1]).sort();
const within = (key: string, parts: readonly string[]) => parts.some((part) => part === "" || key === part || key.startsWith(`${part}.`));

// A counted text ("{{count}}") may be one text, or one per plural category of the language.
const PLURAL = /^(.*)_(zero|one|two|few|many|other)$/;
function formsOf(bundle: Map<string, string>, key: string, code: string): Array<[string, string]> | null {
  const bare = bundle.get(key);
  if (bare !== undefined) return [[key, bare]];
  const categories = new Intl.PluralRules(code).resolvedOptions().pluralCategories;
  const forms = categories.map((category) => [`${key}_${category}`, bundle.get(`${key}_${category}`)] as const);
  return forms.every(([, text]) => text !== undefined) ? (forms as Array<[string, string]>) : null;
}

type Area = (area: string) => Tree;
const own = (code: string): Area => (area) => bundleFile(code, area);
const ARABIC = own("ar");

// Texts of the cashier's screens that the language lacks or that name other placeholders than the Arabic.
function missingOrChanged(code: string, bundle: Area, arabicOf: Area = ARABIC): string[] {
  const faults: string[] = [];
  for (const [area, parts] of Object.entries(CASHIER_SCREENS)) {
    const texts = new Map(leaves(bundle(area)));
    for (const [key, arabic] of leaves(arabicOf(area)).filter(([key]) => within(key, parts))) {
      const forms = formsOf(texts, key, code);
      if (!forms) faults.push(`${area}: ${key} is missing`);
      for (const [formKey, text] of forms ?? [])
        if (placeholders(text).join() !== placeholders(arabic).join()) faults.push(`${area}: ${formKey} names ${placeholders(text)}, not ${placeholders(arabic)}`);
    }
  }
  return faults;
}

describe("the cashier languages' texts", () => {
  it.each(CASHIER_LANGUAGES)("%s says every text of the cashier's screens, with the Arabic's placeholders", (code) => {
    expect(missingOrChanged(code, own(code))).toEqual([]);
  });

  it("a dropped placeholder or a missing text is a fault", () => {
    const only = (tree: Tree): Area => (area) => (area === "sales" ? tree : {});
    const arabic = only({ payment: { roundUp: "تقريب {{amount}} تبرّعاً لـ {{charity}}", cancel: "إلغاء" } });
    const urdu = only({ payment: { roundUp: "{{charity}} کے لیے راؤنڈ اپ" } });
    expect(missingOrChanged("ur", urdu, arabic)).toEqual([
      "sales: payment.roundUp names charity, not amount,charity",
      "sales: payment.cancel is missing",
    ]);
  });

  it.each(CASHIER_LANGUAGES)("%s holds no text the Arabic lacks, and no placeholder it does not name", (code) => {
    const faults: string[] = [];
    for (const area of areasOf(code)) {
      const arabic = new Map(leaves(ARABIC(area)));
      for (const [key, text] of leaves(bundleFile(code, area))) {
        const source = arabic.get(key) ?? arabic.get(key.replace(PLURAL, "$1"));
        if (source === undefined) faults.push(`${area}: ${key} is not an Arabic text`);
        else if (placeholders(text).join() !== placeholders(source).join()) faults.push(`${area}: ${key} names ${placeholders(text)}, not ${placeholders(source)}`);
      }
    }
    expect(faults).toEqual([]);
  });

  it("counts in Urdu and Hindi by their own plural rules, with the bundles as the till loads them", async () => {
    const languages = createLanguageController({ store: null, root: { lang: "", dir: "" } });
    const said = async (code: (typeof CASHIER_LANGUAGES)[number], count: number) => {
      await languages.ensure(code);
      await languages.switchTo(code);
      return languages.i18n.t("sales.impairedRows", { count });
    };
    // Urdu and Hindi say one record and several differently; Hindi counts 0 as it counts 1.
    expect((await said("ur", 1)).replace("1", "2")).not.toBe(await said("ur", 2));
    expect((await said("hi", 1)).replace("1", "2")).not.toBe(await said("hi", 2));
    expect((await said("hi", 1)).replace("1", "0")).toBe(await said("hi", 0));
    for (const code of CASHIER_LANGUAGES) expect(await said(code, 3)).toMatch(/^3\D/);
  });
});
