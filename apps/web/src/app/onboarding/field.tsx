import { useId, type InputHTMLAttributes } from "react";

// A labelled input; the label stays tied to its field for screen readers.
export function Field({ label, ...input }: { label: string } & InputHTMLAttributes<HTMLInputElement>) {
  const id = useId();
  return (
    <div className="wn-field">
      <label htmlFor={id}>{label}</label>
      <input id={id} {...input} />
    </div>
  );
}
