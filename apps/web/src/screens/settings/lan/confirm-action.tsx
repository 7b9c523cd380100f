// A destructive action asked twice: the button opens a question with the action and a cancel.
import { useState } from "react";
import { Button } from "@wendrilo/ui";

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
      <Button disabled={props.disabled} title={props.title} onClick={() => setAsking(true)}>
        {props.label}
      </Button>
    );
  }
  return (
    <span role="alertdialog" aria-label={props.question} className="wn-confirm">
      <span>{props.question}</span>
      <Button
        variant="danger"
        disabled={props.disabled}
        onClick={() => {
          setAsking(false);
          props.onConfirm();
        }}
      >
        {props.label}
      </Button>
      <Button autoFocus onClick={() => setAsking(false)}>
        {props.cancel}
      </Button>
    </span>
  );
}
