import { useEffect, useState } from "react";

/** How a field's value is written for a person and read back from what they type. */
export interface TextForm<T> {
  /** The value typed, or null while the text is not one (half-typed, impossible). */
  read(text: string): { readonly value: T } | null;
  write(value: T): string;
}

/**
 * The text of a field that holds a value: what the person types stays as typed, and is written afresh only
 * when the value changes from outside (or the way it is written does, as with the language).
 */
export function useTypedValue<T>(value: T, form: TextForm<T>) {
  const [typed, setTyped] = useState(() => form.write(value));
  useEffect(() => {
    setTyped((current) => (form.read(current)?.value === value ? current : form.write(value)));
  }, [value, form]);
  return {
    typed,
    /** The text as typed; its reading, or null when it is no value. */
    type(text: string): { readonly value: T } | null {
      setTyped(text);
      return form.read(text);
    },
    /** Writes the text the way the field writes its value, as the person leaves the field. */
    settle() {
      if (form.read(typed)?.value === value) setTyped(form.write(value));
    },
  };
}
