// roundStockSum of common/quantity as SQL, for stock that the database writes without the page reading it:
// three decimals, halves toward plus infinity, on the same binary value. SQLite's ROUND takes halves away from
// zero, so the whole thousandths are the truncation plus one when the rest reaches a half (minus one when it
// falls below minus a half); the rest is exact, being the difference of two close doubles.

/** The rounded value of `sum`, an SQL expression (an aggregate such as TOTAL(...) is still summed once). */
export function roundedStockSum(sum: string): string {
  const scaled = `((${sum}) * 1000)`;
  const whole = `CAST(${scaled} AS INTEGER)`;
  return (
    `((${whole} + CASE WHEN ${scaled} - ${whole} >= 0.5 THEN 1 WHEN ${scaled} - ${whole} < -0.5 THEN -1 ELSE 0 END) / 1000.0)`
  );
}
