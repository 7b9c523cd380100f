export const THEME_KEY = "wn-theme";
export type Theme = "light" | "dark";

interface ThemeEnvironment {
  store: { getItem(key: string): string | null; setItem(key: string, value: string): void } | null;
  root: { setAttribute(name: string, value: string): void };
  prefersDark: MediaQueryList | null;
}

function storedTheme(store: ThemeEnvironment["store"]): Theme | null {
  try {
    const value = store?.getItem(THEME_KEY);
    return value === "light" || value === "dark" ? value : null;
  } catch {
    return null;
  }
}

// The stored choice, else the system's scheme, followed while nothing is stored.
export function applyTheme(env: ThemeEnvironment): { choose(theme: Theme): void } {
  const system = (): Theme => (env.prefersDark?.matches ? "dark" : "light");
  const apply = () => env.root.setAttribute("data-theme", storedTheme(env.store) ?? system());
  apply();
  env.prefersDark?.addEventListener("change", () => {
    if (!storedTheme(env.store)) apply();
  });
  return {
    choose(theme) {
      try {
        env.store?.setItem(THEME_KEY, theme);
      } catch {
        // A storage that refuses keeps the choice for this page only.
      }
      env.root.setAttribute("data-theme", theme);
    },
  };
}
