import { useImperativeHandle, useLayoutEffect, useRef, type ForwardedRef } from "react";

/**
 * The input of a field whose text may be no value (a half-typed amount or day). While it is none, the input is
 * invalid to its form, so the form is not submitted with the last good value the field still holds: the
 * platform stops the submission and points at the field with the message.
 */
export function useValidityRef(forwarded: ForwardedRef<HTMLInputElement>, invalid: boolean, message: string) {
  const own = useRef<HTMLInputElement>(null);
  useImperativeHandle(forwarded, () => own.current!, []);
  useLayoutEffect(() => {
    own.current?.setCustomValidity(invalid ? message : "");
  }, [invalid, message]);
  return own;
}
