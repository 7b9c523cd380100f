// Reads the columns back out of a CREATE TABLE statement, so that the declared
// schema text is the only description of each table the reconcile needs.

export interface ParsedColumn {
  name: string;
  /** May be empty. */
  type: string;
  notNull: boolean;
  primaryKey: boolean;
  defaultExpression: string | null;
}

export interface ParsedTable {
  name: string;
  columns: ParsedColumn[];
  /** Table-level constraint clauses, kept only to be counted. */
  constraints: string[];
}

export const CREATE_TABLE = /^\s*CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?/i;
const TABLE_CONSTRAINT = /^(?:CONSTRAINT|PRIMARY\s+KEY|UNIQUE|CHECK|FOREIGN\s+KEY)\b/i;
const BARE_NAME = /^[A-Za-z_][A-Za-z0-9_$]*/;

/** A name at the start of the text, double-quoted (a doubled quote standing for one) or bare, and its length. */
function readName(text: string): { name: string; length: number } | undefined {
  if (text.startsWith('"')) {
    let name = "";
    for (let i = 1; i < text.length; i++) {
      if (text[i] !== '"') name += text[i];
      else if (text[i + 1] === '"') name += text[i++];
      else return { name, length: i + 1 };
    }
    return undefined;
  }
  const bare = BARE_NAME.exec(text)?.[0];
  return bare === undefined ? undefined : { name: bare, length: bare.length };
}

/** Blanks out every character inside single or double quotes (the quotes stay), keeping positions. */
function maskQuoted(text: string): string {
  let quote: string | null = null;
  let masked = "";
  for (const ch of text) {
    if (quote === null) {
      if (ch === "'" || ch === '"') quote = ch;
      masked += ch;
    } else if (ch === quote) {
      quote = null;
      masked += ch;
    } else {
      masked += " ".repeat(ch.length);
    }
  }
  return masked;
}

/** Splits the body at commas outside parentheses and quotes, giving each piece with its masked twin. */
function splitTopLevel(body: string): { text: string; masked: string }[] {
  const masked = maskQuoted(body);
  const pieces: { text: string; masked: string }[] = [];
  let depth = 0;
  let start = 0;
  const cut = (end: number) => {
    const text = body.slice(start, end);
    const lead = text.length - text.trimStart().length;
    const trimmed = text.trim();
    if (trimmed) pieces.push({ text: trimmed, masked: masked.slice(start + lead, start + lead + trimmed.length) });
  };
  for (let i = 0; i < masked.length; i++) {
    const ch = masked[i];
    if (ch === "(") depth++;
    else if (ch === ")") depth--;
    else if (ch === "," && depth === 0) {
      cut(i);
      start = i + 1;
    }
  }
  cut(body.length);
  return pieces;
}

function parseColumn(text: string, masked: string): ParsedColumn | undefined {
  const named = readName(text);
  if (named === undefined) return undefined;
  const rest = text.slice(named.length);
  const maskedRest = masked.slice(named.length);
  const find = (pattern: RegExp) => pattern.exec(maskedRest)?.index;
  const notNullAt = find(/\bNOT\s+NULL\b/i);
  const primaryKeyAt = find(/\bPRIMARY\s+KEY\b/i);
  const defaultAt = find(/\bDEFAULT\b/i);
  const typeEnd = Math.min(...[notNullAt, primaryKeyAt, defaultAt, rest.length].filter((i) => i !== undefined));
  return {
    name: named.name,
    type: rest.slice(0, typeEnd).trim(),
    notNull: notNullAt !== undefined,
    primaryKey: primaryKeyAt !== undefined,
    defaultExpression: defaultAt === undefined ? null : rest.slice(defaultAt + "DEFAULT".length).trim(),
  };
}

/** The table a CREATE TABLE statement declares, or undefined when the statement is not one it can read. */
export function parseCreateTable(statement: string): ParsedTable | undefined {
  const head = CREATE_TABLE.exec(statement);
  if (head === null) return undefined;
  const afterHead = statement.slice(head[0].length);
  const named = readName(afterHead);
  if (named === undefined) return undefined;
  const open = afterHead.indexOf("(", named.length);
  const close = afterHead.lastIndexOf(")");
  if (open < 0 || close < open) return undefined;

  const table: ParsedTable = { name: named.name, columns: [], constraints: [] };
  for (const piece of splitTopLevel(afterHead.slice(open + 1, close))) {
    if (TABLE_CONSTRAINT.test(piece.text)) {
      table.constraints.push(piece.text);
      continue;
    }
    const column = parseColumn(piece.text, piece.masked);
    if (column !== undefined) table.columns.push(column);
  }
  return table;
}
