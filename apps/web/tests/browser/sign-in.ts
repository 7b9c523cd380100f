// Signing in as the demo shop's owner the way a new user does: the cloud account, the shop, then the
// owner's PIN at the lock screen. The page speaks the product language stored before it loaded.
import type { Page } from "playwright-core";
import type { CloudDouble } from "@wendrilo/cloud-double/server";

export type ProductLanguage = "ar" | "en";

const TEXTS = {
  ar: { account: "البريد الإلكتروني أو الجوال", password: "كلمة المرور", signIn: "دخول", pin: "الرقم السري" },
  en: { account: "E-mail or phone", password: "Password", signIn: "Sign in", pin: "PIN" },
} as const;

// The shop's and the owner's names are the demo's data, the same in every language.
const SHOP = "بقالة النخيل";
const OWNER = "صاحب المتجر";

/** Opens the sign-in page in a product language (before the page's first load). */
export async function openSignIn(page: Page, origin: string, language: ProductLanguage = "ar"): Promise<void> {
  await page.addInitScript((code) => localStorage.setItem("wn-web-lang", code), language);
  await page.goto(`${origin}/pos`);
}

/** Signs in to the cloud from the sign-in page; the page ends at the choice of shop. */
export async function signInToCloud(page: Page, cloud: CloudDouble, language: ProductLanguage = "ar"): Promise<void> {
  const texts = TEXTS[language];
  await page.getByLabel(texts.account).fill(cloud.demo!.owner.email);
  await page.getByLabel(texts.password).fill(cloud.demo!.owner.password);
  await page.getByRole("button", { name: texts.signIn, exact: true }).click();
}

/** Picks the demo shop; the page ends at the lock screen. */
export async function pickShop(page: Page): Promise<void> {
  await page.getByRole("button", { name: SHOP }).click();
}

/** Signs in and picks the shop in Arabic: the page ends at the lock screen. */
export async function openShop(page: Page, origin: string, cloud: CloudDouble): Promise<void> {
  await openSignIn(page, origin);
  await signInToCloud(page, cloud);
  await pickShop(page);
}

/** Picks the owner at the lock screen and enters the PIN: the page ends in the shell. */
export async function unlockAsOwner(page: Page, language: ProductLanguage = "ar"): Promise<void> {
  await page.getByRole("button", { name: OWNER }).click({ timeout: 60_000 });
  await page.getByLabel(TEXTS[language].pin).fill("1357");
  await page.getByLabel(TEXTS[language].pin).press("Enter");
  await page.locator("nav.wn-nav").waitFor();
}
