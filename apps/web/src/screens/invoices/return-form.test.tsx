// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { createInstance } from "i18next";
import { I18nextProvider, initReactI18next } from "react-i18next";
import { afterEach, describe, expect, it, vi } from "vitest";
import ar from "../../i18n/bundles/ar/posting.json";
import en from "../../i18n/bundles/en/posting.json";
import type { ReturnAsk, ReturnableInvoice, ReturnOutcome } from "../../sales/returns/return-desk";
import { ReturnForm } from "./return-form";

const invoice: ReturnableInvoice = {
  uid: "inv-1",
  invoiceNumber: "AB12-240501-0001",
  status: "partially_returned",
  customerUid: null,
  lines: [
    { itemUid: "i1", productName: "Milk", unitName: "box", sold: 3, left: 1 },
    { itemUid: "i2", productName: "Bread", unitName: null, sold: 2, left: 2 },
    { itemUid: "i3", productName: "Tea", unitName: null, sold: 1, left: 0 },
  ],
};

async function show(language: "ar" | "en", post: (ask: ReturnAsk) => Promise<ReturnOutcome>) {
  const i18n = createInstance();
  await i18n.use(initReactI18next).init({ lng: language, resources: { ar: { translation: ar }, en: { translation: en } } });
  const onPosted = vi.fn();
  const onCancel = vi.fn();
  render(
    <I18nextProvider i18n={i18n}>
      <ReturnForm invoice={invoice} post={post} onPosted={onPosted} onCancel={onCancel} />
    </I18nextProvider>,
  );
  return { onPosted, onCancel };
}

const submit = () => act(async () => void fireEvent.submit(screen.getByRole("dialog").querySelector("form")!));

describe("the return form", () => {
  afterEach(cleanup);

  it("asks for the lines typed, Arabic digits too, with restock, reason and refund method", async () => {
    const post = vi.fn(async (): Promise<ReturnOutcome> => ({
      status: "posted",
      result: { returnUid: "r", returnNumber: "RAB12-240501-0001", total: 100, refundedTax: 13, invoiceStatus: "fully_returned", restocked: [] },
    }));
    const { onPosted } = await show("en", post);
    fireEvent.change(screen.getByLabelText("Return quantity: Milk"), { target: { value: "١" } });
    fireEvent.change(screen.getByLabelText("Return quantity: Bread"), { target: { value: "0.5" } });
    fireEvent.click(screen.getByLabelText("Back to stock: Bread"));
    fireEvent.change(screen.getByLabelText("Reason"), { target: { value: "damaged" } });
    fireEvent.change(screen.getByLabelText("Refund by"), { target: { value: "card" } });
    expect((screen.getByLabelText("Return quantity: Tea") as HTMLInputElement).disabled).toBe(true);
    await submit();
    expect(post).toHaveBeenCalledWith({
      invoiceUid: "inv-1",
      lines: [
        { invoiceItemUid: "i1", qty: 1, restock: true },
        { invoiceItemUid: "i2", qty: 0.5, restock: false },
      ],
      reason: "damaged",
      refundMethod: "card",
    });
    expect(onPosted).toHaveBeenCalledWith(expect.objectContaining({ returnNumber: "RAB12-240501-0001" }));
  });

  it.each([
    {
      language: "en" as const,
      outcome: { status: "refused", code: "QTY_INVALID", lines: [{ invoiceItemUid: "i1", code: "EXCEEDS_REMAINING" }] } as const,
      // In the order they stand: the line's own, then the form's.
      texts: ["More than is left to return.", "Some quantities cannot be returned; see the items marked."],
    },
    {
      language: "ar" as const,
      outcome: { status: "refused", code: "CREDIT_REQUIRES_CUSTOMER", lines: [] } as const,
      texts: ["الاسترداد رصيدًا يحتاج فاتورة باسم عميل."],
    },
    { language: "en" as const, outcome: { status: "refused", code: "saveFailed", lines: [] } as const, texts: ["The return could not be saved; try again."] },
  ])("shows the refusal $outcome.code by its code ($language)", async ({ language, outcome, texts }) => {
    await show(language, async () => outcome);
    fireEvent.change(screen.getAllByRole("textbox")[0]!, { target: { value: "5" } });
    await submit();
    expect(screen.getAllByRole("alert").map((node) => node.textContent)).toEqual(texts);
  });

  it("sends text that is not a quantity as one the posting refuses, and cancels with Escape", async () => {
    const post = vi.fn(async (_ask: ReturnAsk): Promise<ReturnOutcome> => ({ status: "refused", code: "QTY_INVALID", lines: [] }));
    const { onCancel } = await show("en", post);
    fireEvent.change(screen.getByLabelText("Return quantity: Milk"), { target: { value: "1e3" } });
    await submit();
    expect(post.mock.calls[0]?.[0].lines[0]?.qty).toBeNaN();
    fireEvent.keyDown(screen.getByLabelText("Return quantity: Milk"), { key: "Escape" });
    expect(onCancel).toHaveBeenCalledOnce();
  });
});
