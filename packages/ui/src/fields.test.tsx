import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Checkbox } from "./checkbox";
import { MoneyField } from "./money-field";
import { PinField } from "./pin-field";
import { Switch } from "./switch";

afterEach(cleanup);

describe("MoneyField", () => {
  function Cash({ start, onMinor }: { start: number | null; onMinor: (minor: number | null) => void }) {
    const [minor, setMinor] = useState(start);
    return (
      <MoneyField
        label="Cash"
        locale="en-US"
        value={minor}
        onChange={(next) => {
          onMinor(next);
          setMinor(next);
        }}
      />
    );
  }

  it("shows minor units in the language's figures and hands back minor units, never a text that is no amount", () => {
    const onMinor = vi.fn();
    render(<Cash start={123450} onMinor={onMinor} />);
    const field = screen.getByLabelText("Cash") as HTMLInputElement;
    expect([field.value, field.dir, field.inputMode]).toEqual(["1,234.50", "ltr", "decimal"]);
    for (const text of ["12a", "1.005", "9".repeat(500)]) {
      fireEvent.change(field, { target: { value: text } });
      expect(field.getAttribute("aria-invalid")).toBe("true");
    }
    fireEvent.change(field, { target: { value: "12.5" } });
    expect(field.getAttribute("aria-invalid")).toBeNull();
    fireEvent.change(field, { target: { value: "" } });
    expect(onMinor.mock.calls).toEqual([[1250], [null]]);
  });

  it("keeps what is typed while it is typed, and writes it out in full on leaving the field", () => {
    render(<Cash start={null} onMinor={() => {}} />);
    const field = screen.getByLabelText("Cash") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "1234." } });
    expect(field.value).toBe("1234.");
    fireEvent.blur(field);
    expect(field.value).toBe("1,234.00");
  });
});

describe("PinField", () => {
  it("is masked, asks for the number pad and keeps only digits, Arabic ones as Latin", () => {
    const onChange = vi.fn();
    render(<PinField label="PIN" value="" maxLength={6} onChange={onChange} />);
    const field = screen.getByLabelText("PIN") as HTMLInputElement;
    expect([field.type, field.inputMode]).toEqual(["password", "numeric"]);
    fireEvent.change(field, { target: { value: "١٢a3 4٥67" } });
    expect(onChange).toHaveBeenLastCalledWith("123456");
  });
});

describe("Checkbox and Switch", () => {
  function Both() {
    const [on, setOn] = useState(false);
    return (
      <>
        <Switch label="Print receipts" hint="Also the kitchen slips" checked={on} onChange={setOn} />
        <Checkbox label="All" checked={on} mixed={!on} onChange={setOn} />
      </>
    );
  }

  it("exposes the switch as a switch and both states to assistive technology, and toggles from the label", () => {
    render(<Both />);
    const toggle = screen.getByRole("switch", { name: "Print receipts" }) as HTMLInputElement;
    const box = screen.getByRole("checkbox", { name: "All" }) as HTMLInputElement;
    expect(document.getElementById(toggle.getAttribute("aria-describedby")!)?.textContent).toBe("Also the kitchen slips");
    expect([toggle.checked, box.checked, box.indeterminate]).toEqual([false, false, true]);
    fireEvent.click(screen.getByText("Print receipts"));
    expect([toggle.checked, box.checked, box.indeterminate]).toEqual([true, true, false]);
  });
});
