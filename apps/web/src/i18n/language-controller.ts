import { createInstance, type i18n as I18n } from "i18next";
import { firstArabicBundle, loadBundle, loadWholeArabic, type Bundle, type BundleLoader } from "./bundles";
import { fallbackChain, language, normaliseLanguage, type LanguageCode, type ProductLanguage } from "./languages";
import { readProductLanguage, storeProductLanguage, type KeyValueStore } from "./product-language";

export interface LanguageControllerDeps {
  store: KeyValueStore | null;
  // The element whose lang and dir follow the language (the document's root).
  root: { lang: string; dir: string };
  load?: BundleLoader;
  // Every Arabic text. By default the first screens' texts are in from the start and the rest is
  // loaded by ensure("ar"); a bundle given here is whole from the start.
  arabic?: Bundle | (() => Promise<Bundle>);
}

// The interface language outside React: the i18next instance, the stored product
// language and the bundles loaded so far. A language loads once; concurrent
// requests share the load and a failed load is forgotten so the next one tries again.
// Any other language brings the whole of Arabic with it, so its fallback chain ends in every text.
export function createLanguageController(deps: LanguageControllerDeps) {
  const load = deps.load ?? loadBundle;
  const givenArabic = typeof deps.arabic === "object" ? deps.arabic : null;
  const loadArabic = typeof deps.arabic === "function" ? deps.arabic : loadWholeArabic;
  const loadOf = (code: LanguageCode) => (code === "ar" ? loadArabic() : load(code));
  let product: ProductLanguage = readProductLanguage(deps.store);
  const loaded = new Set<LanguageCode>(givenArabic ? ["ar"] : []);
  const loading = new Map<LanguageCode, Promise<void>>();

  const i18n: I18n = createInstance();
  void i18n.init({
    resources: { ar: { translation: givenArabic ?? firstArabicBundle() } },
    lng: product,
    fallbackLng: (code: string) => fallbackChain(normaliseLanguage(code), product),
    ns: ["translation", "web"],
    defaultNS: "translation",
    partialBundledLanguages: true,
    initAsync: false,
    interpolation: { escapeValue: false },
    showSupportNotice: false,
  } as Parameters<I18n["init"]>[0]);

  function applyDocument(code: string): void {
    const normalised = normaliseLanguage(code);
    deps.root.lang = normalised;
    deps.root.dir = language(normalised).dir;
  }
  i18n.on("languageChanged", applyDocument);

  function ensure(code: LanguageCode): Promise<void> {
    if (loaded.has(code)) return Promise.resolve();
    const pending = loading.get(code);
    if (pending) return pending;
    // A language's own texts are used as soon as they arrive, even when Arabic's failed to.
    const next = Promise.all([
      loadOf(code).then((bundle) => void i18n.addResourceBundle(code, "translation", bundle, true, true)),
      code === "ar" ? null : ensure("ar"),
    ])
      .then(() => void loaded.add(code))
      .finally(() => loading.delete(code));
    loading.set(code, next);
    return next;
  }

  async function switchTo(code: LanguageCode): Promise<void> {
    if (normaliseLanguage(i18n.language) !== code) await i18n.changeLanguage(code);
    applyDocument(code);
  }

  return {
    i18n,
    get product(): ProductLanguage {
      return product;
    },
    get current(): LanguageCode {
      return normaliseLanguage(i18n.language);
    },
    ensure,
    // Whether a language's texts are all in, so a screen can be drawn without waiting.
    has: (code: LanguageCode): boolean => loaded.has(code),
    switchTo,
    // At start: English loads first when it is the stored choice; a failure is ignored.
    async start(): Promise<void> {
      if (product === "en") await ensure("en").catch(() => undefined);
      applyDocument(product);
    },
    // Loads, stores and switches; answers whether the choice could be stored.
    async setProductLanguage(code: ProductLanguage): Promise<boolean> {
      if (code === "en") await ensure("en").catch(() => undefined);
      const stored = storeProductLanguage(deps.store, code);
      product = code;
      await switchTo(code);
      return stored;
    },
    // Back to the product language, when a cashier language was in force.
    restoreProduct(): Promise<void> {
      return ensure(product)
        .catch(() => undefined)
        .then(() => switchTo(product));
    },
  };
}

export type LanguageController = ReturnType<typeof createLanguageController>;
