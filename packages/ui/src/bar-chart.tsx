// Bars of a figure over time beside the numbers: an SVG drawn from the values alone, time running in the
// reading direction (right to left on an Arabic screen), labelled by the caller's formatters, and read out
// as one image whose summary the caller writes (the numbers themselves stay in a table beside it).
import { chartScale, labelledPoints } from "./chart-scale";

export interface ChartPoint {
  /** Unique within the chart: the day it stands for, say. */
  readonly key: string;
  /** What the time axis writes under it. */
  readonly label: string;
  readonly value: number;
}

export interface BarChartProps {
  readonly points: readonly ChartPoint[];
  readonly formatValue: (value: number) => string;
  /** What the chart shows, for those who cannot see it. */
  readonly summary: string;
  readonly direction: "ltr" | "rtl";
  readonly caption?: string;
}

const WIDTH = 640;
const HEIGHT = 220;
const AXIS = 76; // room for the value labels: short ones, the unit goes in the caption
const FOOT = 30; // room for the time labels
const TOP = 14;

export function BarChart({ points, formatValue, summary, direction, caption }: BarChartProps) {
  const scale = chartScale(points.map((p) => p.value));
  const plot = { start: direction === "rtl" ? 8 : AXIS, end: direction === "rtl" ? WIDTH - AXIS : WIDTH - 8 };
  const band = (plot.end - plot.start) / Math.max(1, points.length);
  const span = scale.max - scale.min;
  const bottom = HEIGHT - FOOT;
  // Nothing but zeros: the zero line at the foot, where an empty bar chart has it.
  const y = (value: number) => (span === 0 ? bottom : TOP + ((scale.max - value) / span) * (bottom - TOP));
  // Where the n-th point's band starts, from the start edge of the reading direction.
  const x = (n: number) => (direction === "rtl" ? plot.end - (n + 1) * band : plot.start + n * band);
  const labelX = direction === "rtl" ? plot.end + 6 : plot.start - 6;
  const gap = Math.min(band * 0.2, 6);
  return (
    <figure className="wn-chart">
      {caption ? <figcaption>{caption}</figcaption> : null}
      {/* Positions are worked out for both directions here, so the drawing itself is always laid out left to right. */}
      <svg role="img" aria-label={summary} viewBox={`0 0 ${WIDTH} ${HEIGHT}`} direction="ltr">
        {scale.ticks.map((tick) => (
          <g key={tick} className={tick === 0 ? "wn-chart-base" : "wn-chart-grid"}>
            <line x1={plot.start} x2={plot.end} y1={y(tick)} y2={y(tick)} />
            <text x={labelX} y={y(tick)} dy="0.35em" textAnchor={direction === "rtl" ? "start" : "end"}>
              {formatValue(tick)}
            </text>
          </g>
        ))}
        {points.map((point, n) => (
          <rect
            key={point.key}
            className={point.value < 0 ? "wn-chart-bar wn-chart-below" : "wn-chart-bar"}
            x={x(n) + gap / 2}
            width={Math.max(band - gap, 0.5)}
            y={Math.min(y(point.value), y(0))}
            height={Math.abs(y(point.value) - y(0))}
          />
        ))}
        {labelledPoints(points.length).map((n) => (
          <text key={points[n]!.key} className="wn-chart-time" x={x(n) + band / 2} y={HEIGHT - 8} textAnchor="middle">
            {points[n]!.label}
          </text>
        ))}
      </svg>
    </figure>
  );
}
