/** Quotes an SQL identifier: double quotes around it, a double quote inside doubled. */
export const quoteName = (name: string): string => `"${name.replaceAll('"', '""')}"`;
