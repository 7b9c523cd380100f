import type { StatementDriver } from "./statement-driver";

export type IntegrityLevel = "open" | "quick" | "full";

export interface IntegrityReport {
  level: IntegrityLevel;
  ok: boolean;
  corrupt: boolean;
  problems: string[];
}

const CORRUPTION_SIGNS = [
  "database disk image is malformed",
  "malformed database schema",
  "file is not a database",
  "file is encrypted",
  "sqlite_corrupt",
  "sqlite_notadb",
  "database corruption",
  "corrupt",
];

const looksCorrupt = (text: string) => {
  const lower = text.toLowerCase();
  return CORRUPTION_SIGNS.some((sign) => lower.includes(sign));
};

const PRAGMA: Record<Exclude<IntegrityLevel, "open">, string> = {
  quick: "PRAGMA quick_check",
  full: "PRAGMA integrity_check",
};

async function findProblems(driver: StatementDriver, level: IntegrityLevel): Promise<string[]> {
  if (level === "open") {
    await driver.all(`SELECT "name" FROM "sqlite_master" WHERE "type" = 'table'`);
    return [];
  }
  const rows = await driver.all(PRAGMA[level]);
  return rows.map((row) => String(Object.values(row)[0])).filter((line) => line.toLowerCase() !== "ok");
}

/** "open" only proves the schema can be read; "quick" and "full" ask SQLite to verify the file. */
export async function checkReplicaIntegrity(driver: StatementDriver, level: IntegrityLevel = "open"): Promise<IntegrityReport> {
  try {
    const problems = await findProblems(driver, level);
    return { level, ok: problems.length === 0, corrupt: problems.some(looksCorrupt), problems };
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    return { level, ok: false, corrupt: looksCorrupt(message), problems: [message || "no reason given"] };
  }
}
