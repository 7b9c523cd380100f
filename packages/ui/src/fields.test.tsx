import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Checkbox } from "./checkbox";
import { DateField, type DayFormat } from "./date-field";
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
        invalidText="Not an amount"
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

describe("a field whose text is no value", () => {
  // Day-month-year, as the screen's language layer would give it.
  const dmy: DayFormat = {
    placeholder: "dd/mm/yyyy",
    invalid: "Not a day",
    read: (text) => {
      const parts = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(text);
      return parts ? `${parts[3]}-${parts[2]}-${parts[1]}` : null;
    },
    write: (day) => day.split("-").reverse().join("/"),
  };
  function Sent({ field, onSent }: { field: "money" | "day"; onSent: (value: unknown) => void }) {
    const [minor, setMinor] = useState<number | null>(500);
    const [day, setDay] = useState("2026-05-01");
    return (
      <form onSubmit={(event) => (event.preventDefault(), onSent(field === "money" ? minor : day))}>
        {field === "money" ? (
          <MoneyField label="Value" locale="en-US" invalidText="Not an amount" value={minor} onChange={setMinor} />
        ) : (
          <DateField label="Value" format={dmy} max="2026-12-31" value={day} onChange={setDay} />
        )}
      </form>
    );
  }

  // Each field still holds its last good value while the text is no value: sending it would store what is not shown.
  it.each([
    ["money", "12.5x", "Not an amount", "12.75", 1275],
    ["day", "02/2026", "Not a day", "02/06/2026", "2026-06-02"],
    ["day", "01/01/2027", "Not a day", "31/12/2026", "2026-12-31"],
  ] as const)("a %s field typed %j keeps its form from being sent", (field, bad, message, good, sent) => {
    const onSent = vi.fn();
    const { container } = render(<Sent field={field} onSent={onSent} />);
    const input = screen.getByLabelText("Value") as HTMLInputElement;
    const form = container.querySelector("form")!;
    fireEvent.change(input, { target: { value: bad } });
    form.requestSubmit();
    expect([onSent.mock.calls.length, input.validationMessage]).toEqual([0, message]);
    fireEvent.change(input, { target: { value: good } });
    form.requestSubmit();
    expect([onSent.mock.calls, input.validationMessage]).toEqual([[[sent]], ""]);
  });
  it("says a day field's text is no day once the field is left or its form refused, not while it is typed", () => {
    const { container } = render(<Sent field="day" onSent={vi.fn()} />);
    const input = screen.getByLabelText("Value");
    const said = () => screen.queryByRole("alert")?.textContent ?? null;
    fireEvent.input(input, { target: { value: "02/2026" } });
    expect(said()).toBe(null);
    fireEvent.blur(input);
    expect(said()).toBe("Not a day");
    fireEvent.input(input, { target: { value: "02/06/2026" } });
    fireEvent.blur(input);
    expect(said()).toBe(null);
    fireEvent.input(input, { target: { value: "01/01/2027" } });
    act(() => container.querySelector("form")!.requestSubmit());
    expect(said()).toBe("Not a day");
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
