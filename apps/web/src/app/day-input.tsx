import { useEffect, useState, type InputHTMLAttributes } from "react";
import { useTranslation } from "react-i18next";
import { dayOrder, readDay, writeDay } from "../i18n/day-format";

type Passed = Omit<InputHTMLAttributes<HTMLInputElement>, "type" | "value" | "onChange" | "min" | "max" | "dir">;

interface DayInputProps extends Passed {
  /** YYYY-MM-DD, or "" for none. */
  value: string;
  /** Called with a whole calendar day, or "" once the field is emptied; never with a half-typed one. */
  onChange: (day: string) => void;
  min?: string;
  max?: string;
}

// A calendar day typed in the screen language's order (the page's own date input lays its parts out in
// the machine's order, reversed on right-to-left screens). A day written YYYY-MM-DD is taken too.
export function DayInput({ value, onChange, min, max, ...passed }: DayInputProps) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const [typed, setTyped] = useState(() => writeDay(value, language));
  useEffect(() => {
    setTyped((current) => (readDay(current, language) === value && value !== "" ? current : writeDay(value, language)));
  }, [value, language]);
  const day = typed.trim() === "" ? "" : readDay(typed, language);
  const fits = (d: string) => (min === undefined || d >= min) && (max === undefined || d <= max);
  const invalid = day === null || (day !== "" && !fits(day));
  // Each part isolated, so the language's words stay in the order the digits take.
  const pattern = dayOrder(language).map((part) => `\u2068${t(`app.dayParts.${part}`)}\u2069`).join("/");
  return (
    <input
      {...passed}
      type="text"
      inputMode="numeric"
      dir="ltr"
      autoComplete="off"
      placeholder={pattern}
      value={typed}
      aria-invalid={invalid || undefined}
      onChange={(event) => {
        const text = event.target.value;
        setTyped(text);
        const next = text.trim() === "" ? "" : readDay(text, language);
        if (next !== null && (next === "" || fits(next))) onChange(next);
      }}
    />
  );
}
