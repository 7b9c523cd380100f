/**
 * The most one cart line may hold. The saved cart accepts no more, so a line past it would make the open
 * cart restore empty and a held cart vanish from the list; every entry refuses to go beyond it.
 */
export const MAX_LINE_QTY = 10_000;
