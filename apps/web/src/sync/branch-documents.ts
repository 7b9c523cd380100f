// Settings kept as one document with a part per branch (the roster's weeks). Two
// managers who change their own branches' parts on two tills both keep their work:
// the copies are joined branch by branch, and for one branch the later save wins.
import { parseJsonObject } from "../common/json-object";
import { isPlainObject } from "./events";

/** The store_settings keys whose value is a document of branch parts. */
export const BRANCH_DOCUMENT_KEYS: ReadonlySet<string> = new Set(["staff.roster"]);

export const isBranchDocumentKey = (key: unknown): boolean => typeof key === "string" && BRANCH_DOCUMENT_KEYS.has(key);

interface BranchDocument {
  [field: string]: unknown;
  branches: Record<string, unknown>;
  /** When each branch's part was last saved (ISO-8601). */
  saved: Record<string, unknown>;
}

function readDocument(value: unknown): BranchDocument | null {
  const parsed = parseJsonObject(value);
  if (!parsed || !isPlainObject(parsed.branches)) return null;
  return { ...parsed, branches: parsed.branches, saved: isPlainObject(parsed.saved) ? parsed.saved : {} };
}

const savedAt = (doc: BranchDocument, branch: string): string => {
  const at = Object.hasOwn(doc.saved, branch) ? doc.saved[branch] : undefined;
  return typeof at === "string" ? at : "";
};

/**
 * The two copies joined: a branch only one copy has is kept from it; a branch both
 * have takes the later saved part, the primary's on a tie or without times. Answers
 * the primary unchanged when either copy is not such a document.
 */
export function mergeBranchDocuments(primary: unknown, secondary: unknown): unknown {
  const a = readDocument(primary);
  const b = readDocument(secondary);
  if (!a || !b) return primary;
  // Maps, so that a branch named like an object's own property stays a plain entry.
  const branches = new Map(Object.entries(a.branches));
  const saved = new Map(Object.entries(a.saved));
  for (const [branch, part] of Object.entries(b.branches)) {
    if (branches.has(branch) && savedAt(b, branch) <= savedAt(a, branch)) continue;
    branches.set(branch, part);
    if (Object.hasOwn(b.saved, branch)) saved.set(branch, b.saved[branch]);
    else saved.delete(branch);
  }
  return JSON.stringify({ ...a, branches: Object.fromEntries(branches), saved: Object.fromEntries(saved) });
}
