import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { Tabs } from "./tabs";

afterEach(cleanup);

const TABS = [
  { id: "sales", label: "Sales" },
  { id: "stock", label: "Stock" },
  { id: "profit", label: "Profit" },
];

function Screen({ dir, start = "sales" }: { dir: "rtl" | "ltr"; start?: string }) {
  const [selected, setSelected] = useState(start);
  return (
    <div dir={dir}>
      <Tabs tabs={TABS} selected={selected} onSelect={setSelected} label="Report">
        <p>{selected} panel</p>
      </Tabs>
    </div>
  );
}

const focusedTab = () => (document.activeElement as HTMLElement).textContent;

describe("Tabs", () => {
  it.each([
    ["ltr", "ArrowRight", "Stock"],
    ["ltr", "ArrowLeft", "Profit"],
    ["rtl", "ArrowLeft", "Stock"],
    ["rtl", "ArrowRight", "Profit"],
    ["rtl", "End", "Profit"],
    ["ltr", "ArrowDown", "Sales"],
  ] as const)("in a %s page, %s from the first tab goes to %s, selects it and takes the focus", (dir, key, expected) => {
    render(<Screen dir={dir} />);
    const first = screen.getByRole("tab", { name: "Sales" });
    first.focus();
    fireEvent.keyDown(first, { key });
    expect(focusedTab()).toBe(expected);
    expect(screen.getByRole("tab", { selected: true }).textContent).toBe(expected);
    expect(screen.getByRole("tabpanel").textContent).toBe(`${expected.toLowerCase()} panel`);
  });

  it("wraps from the last to the first and keeps one Tab stop, on the selected tab", () => {
    render(<Screen dir="rtl" start="profit" />);
    const last = screen.getByRole("tab", { name: "Profit" });
    fireEvent.keyDown(last, { key: "ArrowLeft" });
    expect(focusedTab()).toBe("Sales");
    expect(screen.getAllByRole("tab").map((tab) => tab.tabIndex)).toEqual([0, -1, -1]);
    expect(screen.getByRole("tabpanel").getAttribute("aria-labelledby")).toBe("wn-tab-sales");
  });

  it("leaves the first tab reachable when the selection names no tab", () => {
    render(<Screen dir="ltr" start="gone" />);
    expect(screen.getAllByRole("tab").map((tab) => tab.tabIndex)).toEqual([0, -1, -1]);
    fireEvent.keyDown(screen.getByRole("tab", { name: "Sales" }), { key: "ArrowRight" });
    expect(focusedTab()).toBe("Stock");
  });
});
