// @vitest-environment happy-dom
// The drawer of a new expense follows its payment method: cash comes out of this till's open shift by default.
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ExpenseInput } from "../../expenses/expenses-controller";
import { ExpenseEditor } from "./expense-editor";

vi.mock("react-i18next", () => ({ useTranslation: () => ({ t: (key: string) => key, i18n: { language: "en" } }) }));

function editor(row: Record<string, unknown> | null = null) {
  const submitted: ExpenseInput[] = [];
  render(
    <ExpenseEditor
      row={row}
      busy={false}
      onSubmit={async (input) => {
        submitted.push(input);
        return { kind: "recorded" };
      }}
      onCancel={() => undefined}
    />,
  );
  const field = (name: string) => document.querySelector(`[name="${name}"]`) as HTMLInputElement | HTMLSelectElement | null;
  const fill = (name: string, value: string) => fireEvent.change(field(name)!, { target: { value } });
  const save = () => fireEvent.click(screen.getByRole("button", { name: "expenses.save" }));
  return { submitted, field, fill, save };
}

describe("a new expense's drawer", () => {
  afterEach(cleanup);

  it.each([
    ["cash, left as it is", [] as [string, string][], false, { paymentMethod: "cash", fromDrawer: true }],
    ["cash, unticked", [], true, { paymentMethod: "cash", fromDrawer: false }],
    ["card", [["expense-method", "card"]], false, { paymentMethod: "card", fromDrawer: false }],
    ["card, then cash again", [["expense-method", "card"], ["expense-method", "cash"]], false, { paymentMethod: "cash", fromDrawer: true }],
  ] as const)("paid by %s", async (_, changes, untick, expected) => {
    const form = editor();
    form.fill("expense-title", "Water");
    form.fill("expense-amount", "12.50");
    for (const [name, value] of changes) form.fill(name, value);
    expect(form.field("expense-from-drawer") === null).toBe(expected.paymentMethod !== "cash");
    if (untick) fireEvent.click(form.field("expense-from-drawer")!);
    form.save();
    await vi.waitFor(() => expect(form.submitted).toHaveLength(1));
    expect(form.submitted[0]).toMatchObject({ amount: 1250, ...expected });
  });

  it("is never asked of an expense being edited", () => {
    const form = editor({ uid: "e1", title: "Rent", amount: 5000, payment_method: "cash", expense_date: "2024-05-01" });
    expect(form.field("expense-from-drawer")).toBeNull();
  });
});
