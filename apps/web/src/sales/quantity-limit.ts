/**
 * The most one cart line may hold. The saved cart accepts no more, so a line past it would make the open
 * cart restore empty and a held cart vanish from the list; every entry refuses to go beyond it.
 */
export const MAX_LINE_QTY = 10_000;

/**
 * The most base units one unit may hold (a tonne in grams). A full line of such units is 10^10 base units,
 * still counted exactly to three decimals; a unit read with a larger factor is set aside, since the stock
 * its lines ask for could not be counted.
 */
export const MAX_UNIT_FACTOR = 1_000_000;
