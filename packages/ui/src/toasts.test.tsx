import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TOAST_MS, ToastProvider, useToasts } from "./toasts";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function Saver() {
  const toasts = useToasts();
  return (
    <>
      <button onClick={() => toasts.show("Saved", "success")}>save</button>
      <button onClick={() => toasts.show("Printed")}>print</button>
    </>
  );
}

describe("Toasts", () => {
  it("reads toasts out politely from one region, each going by itself after its time or at once when dismissed", () => {
    vi.useFakeTimers();
    render(
      <ToastProvider dismissLabel="Dismiss">
        <Saver />
      </ToastProvider>,
    );
    const region = screen.getByRole("status");
    expect(region.getAttribute("aria-live")).toBe("polite");
    fireEvent.click(screen.getByText("save"));
    act(() => vi.advanceTimersByTime(TOAST_MS / 2));
    fireEvent.click(screen.getByText("print"));
    expect(region.textContent).toContain("Saved");
    act(() => vi.advanceTimersByTime(TOAST_MS / 2));
    expect(region.textContent).not.toContain("Saved");
    expect(region.textContent).toContain("Printed");
    fireEvent.click(screen.getByLabelText("Dismiss"));
    expect(region.textContent).toBe("");
  });
});
