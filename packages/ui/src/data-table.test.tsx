import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DataTable, type Column } from "./data-table";
import { rowWindow } from "./row-window";

afterEach(cleanup);

interface Item {
  readonly uid: string;
  readonly name: string;
  readonly price: string;
}

const items = (count: number): Item[] => Array.from({ length: count }, (_, i) => ({ uid: `u${i}`, name: `Item ${i}`, price: `${i}.00` }));
const COLUMNS: Column<Item>[] = [
  { key: "name", header: "Name", cell: (item) => item.name },
  { key: "price", header: "Price", cell: (item) => item.price, align: "end" },
];

describe("rowWindow", () => {
  it.each([
    // scrollTop, viewport, count: rows in view and 8 either side, held to the list
    [0, 440, 1000, { start: 0, end: 19 }],
    [4400, 440, 1000, { start: 92, end: 119 }],
    [44_000, 440, 1000, { start: 991, end: 1000 }],
    [1e12, 440, 1000, { start: 991, end: 1000 }],
    [-500, 440, 1000, { start: 0, end: 19 }],
    [Number.NaN, 440, 1000, { start: 0, end: 19 }],
    [0, 440, 0, { start: 0, end: 0 }],
  ])("at %d px of %d px in view over %d rows draws %j", (top, viewport, count, expected) => {
    expect(rowWindow(top, viewport, 44, count)).toEqual(expected);
  });
});

describe("DataTable", () => {
  const shownNames = () =>
    screen
      .getAllByRole("row")
      .map((row) => row.getAttribute("data-uid"))
      .filter(Boolean);

  it("draws every row of a short list, figures at the end, with its count line", () => {
    render(<DataTable label="Items" columns={COLUMNS} rows={items(3)} rowKey={(i) => i.uid} rowData={(i) => ({ "data-uid": i.uid })} emptyText="None" countText={(n, m) => `${n} of ${m}`} total={40} />);
    expect(shownNames()).toEqual(["u0", "u1", "u2"]);
    expect(screen.getByRole("columnheader", { name: "Price" }).className).toBe("wn-end");
    expect(screen.getByRole("status").textContent).toBe("3 of 40");
  });

  it("says the empty text in place of rows, with no count under it", () => {
    render(<DataTable label="Items" columns={COLUMNS} rows={[]} rowKey={(i) => i.uid} emptyText="No items yet" countText={(n, m) => `${n} of ${m}`} />);
    expect(within(screen.getByRole("table")).getByText("No items yet")).toBeTruthy();
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("draws a long list only around what is in view, and follows the scroll", () => {
    const { container } = render(<DataTable label="Items" columns={COLUMNS} rows={items(5000)} rowKey={(i) => i.uid} rowData={(i) => ({ "data-uid": i.uid })} emptyText="None" />);
    const scroller = container.querySelector(".wn-table-scroll") as HTMLElement;
    const first = shownNames();
    expect(first[0]).toBe("u0");
    expect(first.length).toBeLessThan(60);
    scroller.scrollTop = 44 * 3000;
    fireEvent.scroll(scroller);
    const later = shownNames();
    expect(later[0]).toBe("u2992");
    expect(later).toContain("u3000");
    expect(later.length).toBeLessThan(60);
    // The rows not drawn still take their height, so the scroll bar keeps the whole list's length.
    const spacers = Array.from(container.querySelectorAll<HTMLElement>(".wn-table-spacer")).map((row) => row.style.blockSize);
    expect(spacers).toEqual([`${2992 * 44}px`, `${(5000 - 2992 - later.length) * 44}px`]);
    expect(screen.getByRole("row", { name: /Item 3000/ }).getAttribute("aria-rowindex")).toBe("3002");
  });

  it("opens a row by click, Enter or Space, but not by a key meant for a button inside it", () => {
    const open = vi.fn();
    const remove = vi.fn();
    render(
      <DataTable
        label="Items"
        columns={COLUMNS}
        rows={items(2)}
        rowKey={(i) => i.uid}
        emptyText="None"
        onRowClick={(item) => open(item.uid)}
        rowActions={{ header: "Actions", cell: (item) => <button onClick={() => remove(item.uid)}>Remove {item.name}</button> }}
      />,
    );
    const row = screen.getByRole("row", { name: /Item 1/ });
    expect(row.tabIndex).toBe(0);
    fireEvent.keyDown(row, { key: "Enter" });
    fireEvent.keyDown(row, { key: " " });
    fireEvent.click(row);
    const button = screen.getByText("Remove Item 1");
    fireEvent.keyDown(button, { key: "Enter" });
    fireEvent.click(button);
    expect(open.mock.calls).toEqual([["u1"], ["u1"], ["u1"]]);
    expect(remove.mock.calls).toEqual([["u1"]]);
  });
});
