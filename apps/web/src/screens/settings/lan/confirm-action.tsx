// A destructive action asked twice: the button opens a question with the action and a cancel.
import { useState } from "react";

export function ConfirmAction(props: {
  label: string;
  question: string;
  cancel: string;
  disabled: boolean;
  title?: string;
  onConfirm: () => void;
}) {
  const [asking, setAsking] = useState(false);
  if (!asking) {
    return (
      <button type="button" className="wn-button" disabled={props.disabled} title={props.title} onClick={() => setAsking(true)}>
        {props.label}
      </button>
    );
  }
  return (
    <span role="alertdialog" aria-label={props.question}>
      <span>{props.question}</span>{" "}
      <button
        type="button"
        className="wn-button wn-danger"
        disabled={props.disabled}
        onClick={() => {
          setAsking(false);
          props.onConfirm();
        }}
      >
        {props.label}
      </button>{" "}
      <button type="button" className="wn-button" autoFocus onClick={() => setAsking(false)}>
        {props.cancel}
      </button>
    </span>
  );
}
