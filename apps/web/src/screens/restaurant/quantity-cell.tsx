import { useState } from "react";
import { CellInput } from "@wendrilo/ui";
import { typedQuantity } from "./typed-quantity";

// A line's quantity, changed in place: kept once the field is left or Enter pressed, and only when it changed.
export function QuantityCell({ label, qty, disabled, onChange }: { label: string; qty: number; disabled: boolean; onChange: (qty: number) => void }) {
  // What is being typed over the stored quantity; the stored one shows again once it changes (here or on another till).
  const [typing, setTyping] = useState<{ over: number; text: string } | null>(null);
  const text = typing !== null && typing.over === qty ? typing.text : String(qty);
  const settle = () => {
    setTyping(null);
    const typed = typedQuantity(text);
    if (typed !== qty) onChange(typed);
  };
  return (
    <CellInput
      figure
      label={label}
      name="line-qty"
      disabled={disabled}
      value={text}
      onChange={(typed) => setTyping({ over: qty, text: typed })}
      onBlur={settle}
      onKeyDown={(event) => {
        if (event.key !== "Enter") return;
        event.preventDefault();
        settle();
      }}
    />
  );
}
