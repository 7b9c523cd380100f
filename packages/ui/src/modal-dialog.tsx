import { useLayoutEffect, useRef, useState, type FormEvent, type KeyboardEvent, type ReactNode, type RefObject } from "react";
import { classNames } from "./class-names";
import { wrapTab } from "./tabbables";

export interface ModalDialogProps {
  /** The dialog's heading, also its accessible name. */
  readonly title: ReactNode;
  readonly titleId: string;
  /** Escape, or the screen's own cancel button. */
  readonly onClose: () => void;
  /**
   * The primary action: the body becomes a form, so Enter in any of its fields confirms, as the
   * submit button does. Without it Enter does only what the focused control does.
   */
  readonly onConfirm?: () => void;
  /** Where the focus goes once the dialog has gone; else back where it was when the dialog opened. */
  readonly returnFocus?: RefObject<HTMLElement | null>;
  readonly className?: string;
  readonly children: ReactNode;
  /** Keys the screen handles inside the dialog, before the dialog's own. */
  readonly onKeyDown?: (event: KeyboardEvent<HTMLDialogElement>) => void;
}

// A modal dialog on the platform's own <dialog>: the page behind is inert and the overlay is drawn by the
// browser; Tab cycles inside, Escape closes, and the focus goes back on close so that no keystroke is lost.
export function ModalDialog({ title, titleId, onClose, onConfirm, returnFocus, className, children, onKeyDown }: ModalDialogProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  // Read as the dialog is first drawn, before any field inside takes the focus.
  const [opener] = useState(() => (document.activeElement instanceof HTMLElement ? document.activeElement : null));
  useLayoutEffect(() => {
    const element = dialog.current;
    if (!element) return;
    // The dialog is drawn open, so that a field inside may take the focus as it mounts; it then becomes modal
    // and that field keeps the focus (opening would otherwise move it to the first control).
    const active = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const wanted = active && element.contains(active) ? active : null;
    if (typeof element.showModal === "function") {
      element.close();
      element.showModal();
    }
    wanted?.focus();
    return () => {
      element.close();
      const target = returnFocus?.current ?? opener;
      if (target?.isConnected) target.focus();
    };
    // Opened once per mount; the return target is read as it closes.
  }, []);

  const keys = (event: KeyboardEvent<HTMLDialogElement>) => {
    onKeyDown?.(event);
    if (event.defaultPrevented) return;
    if (event.key === "Escape") {
      event.preventDefault();
      onClose();
    } else if (event.key === "Tab") {
      const next = wrapTab(event.currentTarget, event.shiftKey, document.activeElement);
      if (next) {
        event.preventDefault();
        next.focus();
      }
    }
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onConfirm?.();
  };

  const body = (
    <>
      <h2 id={titleId} className="wn-dialog-title">
        {title}
      </h2>
      {children}
    </>
  );
  return (
    <dialog
      ref={dialog}
      open
      className={classNames("wn-modal", className)}
      role="dialog"
      aria-modal="true"
      aria-labelledby={titleId}
      onKeyDown={keys}
      // The platform's own Escape would close the dialog behind the screen's back: the screen closes it.
      onCancel={(event) => event.preventDefault()}
    >
      {onConfirm ? (
        <form className="wn-modal-body" onSubmit={submit}>
          {body}
        </form>
      ) : (
        <div className="wn-modal-body">{body}</div>
      )}
    </dialog>
  );
}
