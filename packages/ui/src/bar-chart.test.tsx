import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { BarChart } from "./bar-chart";

afterEach(cleanup);

const POINTS = [
  { key: "d1", label: "1", value: 300 },
  { key: "d2", label: "2", value: -100 },
  { key: "d3", label: "3", value: 0 },
];

function draw(direction: "ltr" | "rtl") {
  render(<BarChart points={POINTS} formatValue={(v) => `#${v}`} summary="profit by day" direction={direction} />);
  const chart = screen.getByRole("img", { name: "profit by day" });
  const bars = [...chart.querySelectorAll("rect")].map((bar) => ({
    x: Number(bar.getAttribute("x")),
    top: Number(bar.getAttribute("y")),
    bottom: Number(bar.getAttribute("y")) + Number(bar.getAttribute("height")),
  }));
  const base = Number(chart.querySelector(".wn-chart-base line")!.getAttribute("y1"));
  return { chart, bars, base };
}

describe("BarChart", () => {
  it.each<["ltr" | "rtl", (a: number, b: number) => boolean]>([
    ["ltr", (a, b) => a < b],
    ["rtl", (a, b) => a > b],
  ])("runs time in the reading direction (%s), bars above and below the zero line", (direction, before) => {
    const { chart, bars, base } = draw(direction);
    expect(before(bars[0]!.x, bars[1]!.x) && before(bars[1]!.x, bars[2]!.x)).toBe(true);
    expect(bars[0]).toMatchObject({ bottom: base });
    expect(bars[0]!.top).toBeLessThan(base);
    expect(bars[1]).toMatchObject({ top: base });
    expect(bars[1]!.bottom).toBeGreaterThan(base);
    expect(bars[2]!.bottom - bars[2]!.top).toBe(0);
    // The value axis through the caller's formatter, zero among its ticks.
    expect([...chart.querySelectorAll("g text")].map((t) => t.textContent)).toEqual(["#-100", "#0", "#100", "#200", "#300"]);
  });

  it("keeps the zero line at the foot when there is nothing but zeros", () => {
    render(<BarChart points={[{ key: "d1", label: "1", value: 0 }]} formatValue={String} summary="no sales" direction="ltr" />);
    const chart = screen.getByRole("img", { name: "no sales" });
    const base = Number(chart.querySelector(".wn-chart-base line")!.getAttribute("y1"));
    const [, , , height] = chart.getAttribute("viewBox")!.split(" ").map(Number);
    expect(base).toBeGreaterThan(height! / 2);
  });
});
