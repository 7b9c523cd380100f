import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useRef, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ModalDialog } from "./modal-dialog";

afterEach(cleanup);

// A screen with a field that must have the focus back after the dialog, as a till's scan field.
function Screen({ onConfirm, onClose = () => {} }: { onConfirm?: () => void; onClose?: () => void }) {
  const scan = useRef<HTMLInputElement>(null);
  const [open, setOpen] = useState(false);
  const close = () => {
    onClose();
    setOpen(false);
  };
  return (
    <>
      <input ref={scan} aria-label="scan" />
      <button type="button" onClick={() => setOpen(true)}>
        open
      </button>
      {open ? (
        <ModalDialog title="Pay" titleId="pay-title" onClose={close} onConfirm={onConfirm} returnFocus={scan}>
          <input aria-label="amount" autoFocus />
          <button type="submit">confirm</button>
          <button type="button" onClick={close}>
            cancel
          </button>
        </ModalDialog>
      ) : null}
    </>
  );
}

const open = () => {
  fireEvent.click(screen.getByText("open"));
  return screen.getByRole("dialog");
};

describe("ModalDialog", () => {
  it("opens modal, named by its title, with the focus on the field that asked for it", () => {
    render(<Screen />);
    const dialog = open();
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    expect(dialog.hasAttribute("open")).toBe(true);
    expect(dialog.getAttribute("aria-labelledby")).toBe("pay-title");
    expect(document.getElementById("pay-title")?.textContent).toBe("Pay");
    expect(document.activeElement).toBe(screen.getByLabelText("amount"));
  });

  it("keeps Tab inside: past the last control to the first, and Shift+Tab from the first to the last", () => {
    render(<Screen />);
    const dialog = open();
    const cancel = screen.getByText("cancel");
    cancel.focus();
    fireEvent.keyDown(cancel, { key: "Tab" });
    expect(document.activeElement).toBe(screen.getByLabelText("amount"));
    fireEvent.keyDown(dialog, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(cancel);
  });

  it("closes on Escape and gives the focus back to the field it was given", () => {
    const onClose = vi.fn();
    render(<Screen onClose={onClose} />);
    open();
    fireEvent.keyDown(screen.getByLabelText("amount"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(screen.getByLabelText("scan"));
  });

  it("confirms on submitting its form (Enter in a field) when it has a primary action, and not otherwise", () => {
    const onConfirm = vi.fn();
    render(<Screen onConfirm={onConfirm} />);
    open();
    fireEvent.submit(screen.getByLabelText("amount"));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    cleanup();
    render(<Screen />);
    open();
    expect(screen.getByLabelText("amount").closest("form")).toBeNull();
  });

  it("leaves Escape to a control that handled it itself", () => {
    const onClose = vi.fn();
    render(
      <ModalDialog title="T" titleId="t" onClose={onClose}>
        <input aria-label="code" onKeyDown={(event) => event.key === "Escape" && event.preventDefault()} />
      </ModalDialog>,
    );
    fireEvent.keyDown(screen.getByLabelText("code"), { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
  });
});
