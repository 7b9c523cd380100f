import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Button } from "./button";
import { Keypad } from "./keypad";
import { NumberField } from "./number-field";

afterEach(cleanup);

describe("NumberField", () => {
  it("ties label, hint and error to the control and marks it invalid only with an error", () => {
    const { rerender } = render(<NumberField label="Cash" hint="In riyals" value="5" onChange={() => {}} />);
    const input = screen.getByLabelText("Cash") as HTMLInputElement;
    expect(input.getAttribute("dir")).toBe("ltr");
    expect(input.getAttribute("aria-invalid")).toBeNull();
    expect(document.getElementById(input.getAttribute("aria-describedby")!)?.textContent).toBe("In riyals");
    rerender(<NumberField label="Cash" hint="In riyals" error="Too much" value="5" onChange={() => {}} />);
    expect(input.getAttribute("aria-invalid")).toBe("true");
    const described = input.getAttribute("aria-describedby")!.split(" ").map((id) => document.getElementById(id)?.textContent);
    expect(described).toEqual(["In riyals", "Too much"]);
  });

  it("hands the typed text to the screen as it is", () => {
    const onChange = vi.fn();
    render(<NumberField label="Cash" value="" onChange={onChange} />);
    fireEvent.change(screen.getByLabelText("Cash"), { target: { value: "12.5" } });
    expect(onChange).toHaveBeenCalledWith("12.5");
  });
});

describe("Keypad", () => {
  const labels = { keypad: "Keypad", back: "Delete", clear: "Clear" };

  it("gives each key, and a press does not take the focus from the field being typed in", () => {
    const onKey = vi.fn();
    render(
      <>
        <input aria-label="amount" />
        <Keypad onKey={onKey} labels={labels} />
      </>,
    );
    const field = screen.getByLabelText("amount");
    field.focus();
    const seven = screen.getByText("7");
    expect(fireEvent.mouseDown(seven)).toBe(false);
    fireEvent.click(seven);
    fireEvent.click(screen.getByLabelText("Delete"));
    fireEvent.click(screen.getByText("Clear"));
    expect(onKey.mock.calls.map(([key]) => key)).toEqual(["7", "back", "clear"]);
    expect(document.activeElement).toBe(field);
  });

  it("keeps phone order left to right in a right-to-left page, and has no point for whole amounts", () => {
    render(
      <div dir="rtl">
        <Keypad onKey={() => {}} labels={labels} decimals={false} />
      </div>,
    );
    const keypad = screen.getByRole("group", { name: "Keypad" });
    expect(keypad.getAttribute("dir")).toBe("ltr");
    expect(Array.from(keypad.querySelectorAll("button")).slice(0, 3).map((b) => b.textContent)).toEqual(["7", "8", "9"]);
    expect((keypad.querySelector('[data-key="."]') as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("Button", () => {
  it.each([
    ["primary", "wn-button wn-primary"],
    ["danger", "wn-button wn-danger"],
    ["quiet", "wn-button wn-quiet"],
  ] as const)("draws %s and never submits a form unless told", (variant, classes) => {
    const onSubmit = vi.fn((event: Event) => event.preventDefault());
    render(
      <form onSubmit={(event) => onSubmit(event.nativeEvent)}>
        <Button variant={variant} large>
          Go
        </Button>
      </form>,
    );
    const button = screen.getByText("Go");
    expect(button.className).toBe(`${classes} wn-large`);
    expect(button.getAttribute("type")).toBe("button");
    fireEvent.click(button);
    expect(onSubmit).not.toHaveBeenCalled();
  });
});
