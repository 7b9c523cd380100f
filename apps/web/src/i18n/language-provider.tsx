import { createContext, useContext, useMemo, useState, type ReactNode } from "react";
import { I18nextProvider, useTranslation } from "react-i18next";
import { createCashierLanguage, type CashierLanguage, type CashierLanguageStore } from "./cashier-language";
import type { LanguageController } from "./language-controller";
import type { LanguageCode, ProductLanguage } from "./languages";
import { printTexts, type PrintTexts } from "./print-texts";

interface LanguageContextValue {
  controller: LanguageController;
  cashier: CashierLanguage;
  revision: number;
}

const LanguageContext = createContext<LanguageContextValue | null>(null);

export function LanguageProvider({ controller, children }: { controller: LanguageController; children: ReactNode }) {
  const [revision, setRevision] = useState(0);
  const [cashier] = useState(() => createCashierLanguage(controller, () => setRevision((r) => r + 1)));
  const value = useMemo(() => ({ controller, cashier, revision }), [controller, cashier, revision]);
  return (
    <I18nextProvider i18n={controller.i18n}>
      <LanguageContext.Provider value={value}>{children}</LanguageContext.Provider>
    </I18nextProvider>
  );
}

function useLanguageContext(): LanguageContextValue {
  const value = useContext(LanguageContext);
  if (!value) throw new Error("useLanguage must be used inside <LanguageProvider>");
  return value;
}

export function useLanguage() {
  const { controller } = useLanguageContext();
  const { i18n } = useTranslation();
  return {
    language: i18n.language as LanguageCode,
    product: controller.product,
    setProductLanguage: (code: ProductLanguage) => controller.setProductLanguage(code),
  };
}

// The translator and locale for printed documents. A screen shown outside the provider has no cashier
// language in force; Arabic stands for the product language there.
export function usePrintTexts(): PrintTexts {
  const product = useContext(LanguageContext)?.controller.product ?? "ar";
  const { i18n } = useTranslation();
  const screen = i18n.language;
  return useMemo(() => printTexts(i18n, product), [i18n, screen, product]);
}

export interface CashierLanguageHook {
  choose(code: LanguageCode, staffUid?: string): Promise<void>;
  onStaffPicked(staffUid: string): Promise<void>;
  rememberAtSignIn(staffUid: string): Promise<void>;
  restoreProduct(): Promise<void>;
  setStore(store: CashierLanguageStore | null): void;
  loadFailed: boolean;
}

// The operations are the same functions on every call; only loadFailed follows the state.
export function useCashierLanguage(): CashierLanguageHook {
  const { cashier } = useLanguageContext();
  return {
    choose: cashier.choose,
    onStaffPicked: cashier.onStaffPicked,
    rememberAtSignIn: cashier.rememberAtSignIn,
    restoreProduct: cashier.restoreProduct,
    setStore: cashier.setStore,
    loadFailed: cashier.loadFailed,
  };
}
