import type { LanguageController } from "./language-controller";
import type { LanguageCode } from "./languages";
import { normaliseLanguage } from "./languages";

export const cashierLanguageKey = (staffUid: string) => `cashierLanguage:${staffUid}`;

// Where each staff member's language is kept: the open shop database's meta table.
export interface CashierLanguageStore {
  read(key: string): Promise<string | null>;
  write(key: string, value: string): Promise<void>;
}

const CODES: ReadonlySet<string> = new Set(["ar", "en", "ur", "bn", "hi"]);

// The lock screen's language choice: a staff member's own language for the
// screens they use, remembered per staff member in the shop database.
export function createCashierLanguage(languages: LanguageController, onChange: () => void) {
  let chosen: LanguageCode | null = null;
  let loadFailed = false;
  let store: CashierLanguageStore | null = null;

  const settle = () => onChange();

  async function apply(code: LanguageCode): Promise<boolean> {
    try {
      await languages.ensure(code);
    } catch {
      loadFailed = true;
      settle();
      return false;
    }
    await languages.switchTo(code);
    loadFailed = false;
    settle();
    return true;
  }

  return {
    get loadFailed() {
      return loadFailed;
    },
    setStore(next: CashierLanguageStore | null): void {
      store = next;
    },
    async choose(code: LanguageCode, staffUid?: string): Promise<void> {
      if (!(await apply(code))) return;
      chosen = code;
      if (staffUid && store) await store.write(cashierLanguageKey(staffUid), code).catch(() => undefined);
    },
    async onStaffPicked(staffUid: string): Promise<void> {
      const stored = store ? await store.read(cashierLanguageKey(staffUid)).catch(() => null) : null;
      if (stored && CODES.has(stored)) {
        chosen = normaliseLanguage(stored);
        await apply(chosen);
      }
    },
    async rememberAtSignIn(staffUid: string): Promise<void> {
      if (chosen && store) await store.write(cashierLanguageKey(staffUid), chosen).catch(() => undefined);
    },
    // Nobody signed in: the product language again, and no choice carried to the next person.
    async restoreProduct(): Promise<void> {
      chosen = null;
      await languages.restoreProduct();
      settle();
    },
  };
}

export type CashierLanguage = ReturnType<typeof createCashierLanguage>;
