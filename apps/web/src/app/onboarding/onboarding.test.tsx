// @vitest-environment happy-dom
// The onboarding against the cloud stand-in: the forms a new or returning shop owner fills in.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { SessionProvider, useSession } from "../../cloud/session/session-provider";
import { cloudDoubleForFile, MemoryStorage } from "../../cloud/testing";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import { Onboarding } from "./onboarding";

const nothingOwed = {
  purgeRevokedDevice: async () => ({ replicaErasure: "no_shop" }),
  recordOwedErase: () => undefined,
  settleOwedErasures: async () => undefined,
};

function Status() {
  const { state } = useSession();
  return <output data-testid="status">{state.status}</output>;
}

describe("the onboarding", () => {
  const h = cloudDoubleForFile();
  afterEach(cleanup);

  function show() {
    const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}) });
    render(
      <SessionProvider storage={{ local: new MemoryStorage(), session: new MemoryStorage() }} purge={nothingOwed}>
        <LanguageProvider controller={languages}>
          <Status />
          <Onboarding />
        </LanguageProvider>
      </SessionProvider>,
    );
  }
  const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
  const press = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
  const status = () => screen.getByTestId("status").textContent;
  const codeFor = async (to: string) => (await h().call("GET", `/__double/codes?to=${encodeURIComponent(to)}`)).body.code as string;

  it("registers, confirms the e-mail by its code and opens a new shop", async () => {
    show();
    fireEvent.click(await screen.findByRole("button", { name: "إنشاء حساب جديد" }));
    type("الاسم", "سارة");
    type("البريد الإلكتروني", "sara@new.test");
    type("كلمة المرور", "long-enough");
    fireEvent.submit(screen.getByLabelText("الاسم").closest("form")!);
    expect(await screen.findByText("أرسلنا رمز التأكيد إلى sara@new.test", { exact: false })).toBeTruthy();
    type("رمز التأكيد", await codeFor("sara@new.test"));
    press("تحقّق");
    await waitFor(() => expect(status()).toBe("needs_tenant"));
    fireEvent.click(await screen.findByRole("button", { name: "متجر جديد" }));
    type("اسم المتجر", "بقالة سارة");
    press("أنشئ");
    await waitFor(() => expect(status()).toBe("ready"));
  });

  it("asks for the second factor, refuses a wrong code with the server's words, then signs in", async () => {
    const { email, password } = h().demo.owner;
    await h().call("POST", "/__double/accounts/flags", { body: { email, secondFactor: true } });
    show();
    type("البريد الإلكتروني أو الجوال", email);
    type("كلمة المرور", password);
    press("دخول");
    expect(await screen.findByText("التحقّق بخطوتين")).toBeTruthy();
    const code = await codeFor(email);
    type("رمز التحقّق", code === "000000" ? "111111" : "000000");
    press("تحقّق");
    expect((await screen.findByRole("alert")).textContent).toBe("الرمز غير صحيح أو انتهت صلاحيته.");
    type("رمز التحقّق", code);
    press("تحقّق");
    await waitFor(() => expect(status()).toBe("needs_tenant"));
    await h().call("POST", "/__double/accounts/flags", { body: { email, secondFactor: false } });
  });
});
