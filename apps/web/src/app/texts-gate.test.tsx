// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useTranslation } from "react-i18next";
import { afterEach, expect, it } from "vitest";
import type { Bundle } from "../i18n/bundles";
import { createLanguageController } from "../i18n/language-controller";
import { LanguageProvider } from "../i18n/language-provider";
import { TextsGate } from "./texts-gate";

afterEach(cleanup);

// The rest of Arabic arrives when the test says, or fails.
function pendingArabic() {
  const waiting: Array<{ resolve: (bundle: Bundle) => void; reject: (error: Error) => void }> = [];
  const arabic = () => new Promise<Bundle>((resolve, reject) => waiting.push({ resolve, reject }));
  return { arabic, next: () => waiting.shift()! };
}

function Rest() {
  const { t } = useTranslation();
  return <p>{t("sales.title")}</p>;
}

function show(arabic: Bundle | (() => Promise<Bundle>)) {
  const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic });
  render(
    <LanguageProvider controller={languages}>
      <TextsGate languages={languages} waiting={<p role="status">waiting</p>}>
        <Rest />
      </TextsGate>
    </LanguageProvider>,
  );
}

it("draws what it guards only once the rest of the texts is in", async () => {
  const load = pendingArabic();
  show(load.arabic);
  expect(screen.getByRole("status").textContent).toBe("waiting");
  await act(async () => load.next().resolve({ sales: { title: "شاشة البيع" } }));
  expect(screen.getByText("شاشة البيع")).toBeTruthy();
  expect(screen.queryByRole("status")).toBeNull();
});

it("a failed load says so in the first screens' words and loads again on request", async () => {
  const load = pendingArabic();
  show(load.arabic);
  await act(async () => load.next().reject(new TypeError("Failed to fetch dynamically imported module")));
  expect(screen.getByRole("alert").textContent).toBe("تعذّر تحميل ملفات هذه الشاشة. تحقّق من الاتصال ثم أعد المحاولة.");
  expect(screen.queryByText("شاشة البيع")).toBeNull();
  fireEvent.click(screen.getByRole("button", { name: "حاول مرة أخرى" }));
  expect(screen.getByRole("status").textContent).toBe("waiting");
  await act(async () => load.next().resolve({ sales: { title: "شاشة البيع" } }));
  expect(screen.getByText("شاشة البيع")).toBeTruthy();
});

it("texts already in are drawn at once", () => {
  show({ sales: { title: "شاشة البيع" } });
  expect(screen.getByText("شاشة البيع")).toBeTruthy();
});
