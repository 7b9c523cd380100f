import { describe, expect, it, vi } from "vitest";
import { MemoryStorage } from "../testing/memory-storage";
import { createCashierLanguage, type CashierLanguageStore } from "./cashier-language";
import { createLanguageController, type LanguageControllerDeps } from "./language-controller";
import { fallbackChain, normaliseLanguage } from "./languages";
import { PRODUCT_LANGUAGE_KEY, readProductLanguage } from "./product-language";
import { formatMinor } from "./number-format";
import type { Bundle } from "./bundles";

const throwing = {
  getItem: () => {
    throw new Error("denied");
  },
  setItem: () => {
    throw new Error("denied");
  },
};

function setup(stored: string | null, bundles: Partial<Record<string, Bundle | Error>> = {}) {
  const store = new MemoryStorage();
  if (stored !== null) store.setItem(PRODUCT_LANGUAGE_KEY, stored);
  const root = { lang: "", dir: "" };
  const load = vi.fn(async (code: string) => {
    const bundle = bundles[code];
    if (bundle instanceof Error) throw bundle;
    return bundle ?? {};
  });
  const languages = createLanguageController({ store, root, load });
  return { store, root, load, languages };
}

describe("language codes", () => {
  it.each([
    ["ar", "ar"],
    ["EN-us", "en"],
    ["ur_PK", "ur"],
    ["bn", "bn"],
    ["fr", "ar"],
    ["", "ar"],
  ])("%s normalises to %s", (code, expected) => expect(normaliseLanguage(code)).toBe(expected));

  it.each([
    ["en", "en"],
    ["ar", "ar"],
    ["ur", "ar"],
    ["EN", "ar"],
    [null, "ar"],
  ])("stored product language %s reads %s", (stored, expected) => {
    const store = new MemoryStorage();
    if (stored !== null) store.setItem(PRODUCT_LANGUAGE_KEY, stored);
    expect(readProductLanguage(store)).toBe(expected);
  });

  it("a storage that throws reads as Arabic", () => expect(readProductLanguage(throwing)).toBe("ar"));

  it.each([
    ["bn", "en", ["en", "ar"]],
    ["ur", "ar", ["ar"]],
    ["en", "en", ["ar"]],
    ["ar", "en", []],
  ] as const)("%s under product %s falls back to %j", (code, product, chain) => expect(fallbackChain(code, product)).toEqual(chain));

  it("writes Latin digits in every language", () => {
    expect(formatMinor(123456, "ar")).toBe("1,234.56");
    expect(formatMinor(450, "ur")).toBe("4.50");
  });
});

describe("product language", () => {
  it("English gives lang en and dir ltr and is stored", async () => {
    const { store, root, languages } = setup(null, { en: { app: { lock: "Lock screen" } } });
    await languages.start();
    expect(root).toEqual({ lang: "ar", dir: "rtl" });
    expect(await languages.setProductLanguage("en")).toBe(true);
    expect(root).toEqual({ lang: "en", dir: "ltr" });
    expect(store.getItem(PRODUCT_LANGUAGE_KEY)).toBe("en");
    expect(languages.i18n.t("app.lock")).toBe("Lock screen");
  });

  it("concurrent requests share one load and a failed load is tried again", async () => {
    const { languages, load } = setup(null, { en: new Error("offline") });
    await Promise.all([languages.ensure("en").catch(() => null), languages.ensure("en").catch(() => null)]);
    expect(load).toHaveBeenCalledTimes(1);
    await languages.ensure("en").catch(() => null);
    expect(load).toHaveBeenCalledTimes(2);
  });

  it("answers false when the choice cannot be stored", async () => {
    const languages = createLanguageController({ store: throwing, root: { lang: "", dir: "" }, load: async () => ({}) });
    expect(await languages.setProductLanguage("en")).toBe(false);
    expect(languages.current).toBe("en");
  });

  it("values are not escaped as markup", () => {
    const { languages } = setup(null);
    languages.i18n.addResource("ar", "translation", "probe", "<b>{{name}}</b>");
    expect(languages.i18n.t("probe", { name: "<i>" })).toBe("<b><i></b>");
  });
});

describe("cashier language", () => {
  function meta(): CashierLanguageStore & { values: Map<string, string> } {
    const values = new Map<string, string>();
    return { values, read: async (key) => values.get(key) ?? null, write: async (key, value) => void values.set(key, value) };
  }

  it("Urdu is right to left and stored for the staff member", async () => {
    const { root, languages } = setup(null, { ur: { lock: { title: "کون" } } });
    const store = meta();
    const cashier = createCashierLanguage(languages, () => {});
    cashier.setStore(store);
    await cashier.choose("ur", "S1");
    expect(root).toEqual({ lang: "ur", dir: "rtl" });
    expect(store.values.get("cashierLanguage:S1")).toBe("ur");
    await cashier.restoreProduct();
    expect(root).toEqual({ lang: "ar", dir: "rtl" });
    await cashier.onStaffPicked("S1");
    expect(languages.current).toBe("ur");
  });

  it("Bengali falls back to the product language, then Arabic", async () => {
    const { languages } = setup("en", { en: { lock: { title: "Who?", pin: "PIN" } }, bn: { lock: { title: "কে?" } } });
    await languages.start();
    const cashier = createCashierLanguage(languages, () => {});
    await cashier.choose("bn");
    const { t } = languages.i18n;
    expect([t("lock.title"), t("lock.pin"), t("app.productName")]).toEqual(["কে?", "PIN", "ويندريلو"]);
  });

  it("a failed bundle keeps the language and raises the warning until a load succeeds", async () => {
    const { languages } = setup(null, { hi: new Error("chunk failed") });
    const cashier = createCashierLanguage(languages, () => {});
    cashier.setStore(meta());
    await cashier.choose("hi", "S1");
    expect(languages.current).toBe("ar");
    expect(cashier.loadFailed).toBe(true);
    await cashier.choose("ar");
    expect(cashier.loadFailed).toBe(false);
  });

  it("ignores a stored value that is no language", async () => {
    const { languages } = setup(null);
    const store = meta();
    store.values.set("cashierLanguage:S1", "<script>");
    const cashier = createCashierLanguage(languages, () => {});
    cashier.setStore(store);
    await cashier.onStaffPicked("S1");
    expect(languages.current).toBe("ar");
  });
});

describe("Arabic beyond the first screens", () => {
  const rest = { sales: { title: "شاشة البيع" } };
  function later(outcomes: Array<Bundle | Error>, more: Partial<LanguageControllerDeps> = {}) {
    const arabic = vi.fn(async () => {
      const next = outcomes.shift() ?? rest;
      if (next instanceof Error) throw next;
      return next;
    });
    const languages = createLanguageController({ store: new MemoryStorage(), root: { lang: "", dir: "" }, load: async () => ({}), arabic, ...more });
    return { arabic, languages };
  }

  it("starts with the first screens' texts and takes in the rest once, on request", async () => {
    const { arabic, languages } = later([]);
    expect(languages.i18n.t("app.productName")).toBe("ويندريلو");
    expect(languages.has("ar")).toBe(false);
    expect(languages.i18n.t("sales.title")).toBe("sales.title");
    await Promise.all([languages.ensure("ar"), languages.ensure("ar")]);
    expect(arabic).toHaveBeenCalledTimes(1);
    expect(languages.has("ar")).toBe(true);
    expect(languages.i18n.t("sales.title")).toBe("شاشة البيع");
  });

  it.each(["en", "ur"] as const)("%s brings the rest of Arabic, its last fallback", async (code) => {
    const { languages } = later([]);
    await languages.ensure(code);
    await languages.switchTo(code);
    expect(languages.i18n.t("sales.title")).toBe("شاشة البيع");
  });

  it("a failed load of the rest is tried again, and a language's own texts are used meanwhile", async () => {
    const store = new MemoryStorage();
    store.setItem(PRODUCT_LANGUAGE_KEY, "en");
    const { languages } = later([new Error("chunk failed")], { store, load: async () => ({ app: { lock: "Lock screen" } }) });
    await languages.start();
    expect(languages.i18n.t("app.lock")).toBe("Lock screen");
    expect(languages.has("en")).toBe(false);
    await languages.ensure("en");
    expect(languages.has("en")).toBe(true);
    expect(languages.i18n.t("sales.title")).toBe("شاشة البيع");
  });

  it("by default the rest comes from the build's own Arabic files", async () => {
    const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}) });
    expect(languages.i18n.t("display.welcome")).toBe("display.welcome");
    await languages.ensure("ar");
    expect([languages.i18n.t("routes.sales"), languages.i18n.t("display.welcome")]).toEqual(["شاشة البيع", "أهلاً وسهلاً"]);
  });
});
