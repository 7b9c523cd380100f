// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { QuantityCell } from "./quantity-cell";

afterEach(cleanup);

function cell(qty = 2) {
  const onChange = vi.fn();
  const view = render(<QuantityCell label="Quantity of tea" qty={qty} disabled={false} onChange={onChange} />);
  const field = screen.getByRole("textbox", { name: "Quantity of tea" }) as HTMLInputElement;
  return { onChange, field, view };
}

describe("a line's quantity changed in place", () => {
  it.each<[string, string, number]>([
    ["Latin digits", "3", 3],
    ["Arabic-Indic digits", "٣", 3],
    ["a weight", "0.25", 0.25],
  ])("is kept once on Enter, typed in %s, and not again as the field is left", (_, typed, qty) => {
    const { onChange, field } = cell();
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.blur(field);
    expect(onChange.mock.calls).toEqual([[qty]]);
  });

  it("changes nothing when left as it was, and passes what is no quantity on for the order's rules to refuse", () => {
    const { onChange, field } = cell();
    fireEvent.blur(field);
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: "two" } });
    fireEvent.blur(field);
    expect(onChange.mock.calls).toEqual([[Number.NaN]]);
    expect(field.value).toBe("2");
  });

  it("shows a quantity changed elsewhere over what was being typed", () => {
    const { field, view } = cell();
    fireEvent.change(field, { target: { value: "7" } });
    view.rerender(<QuantityCell label="Quantity of tea" qty={5} disabled={false} onChange={vi.fn()} />);
    expect(field.value).toBe("5");
  });
});
