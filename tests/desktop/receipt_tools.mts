// What the scripts that rebuild a till's print jobs share: the till's Arabic words, merged as the till
// merges its bundles, and the till's own shop database opened through the program's commands.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { createInstance, type TFunction } from "i18next";
import { createDesktopSqliteDriver, type SqliteDriver } from "../../apps/web/src/local-db/driver";
import { createDesktopCommands } from "../../apps/web/src/platform/desktop/commands";
import { createInvokeCommand } from "../../apps/web/src/platform/desktop/invoke-command";
import { Doors } from "../../apps/web/src/testing/doors";

export async function arabicWords(): Promise<TFunction> {
  const bundles = join(import.meta.dirname, "../../apps/web/src/i18n/bundles/ar");
  const i18n = createInstance();
  await i18n.init({ lng: "ar", resources: {}, interpolation: { escapeValue: false }, initAsync: false, showSupportNotice: false } as Parameters<typeof i18n.init>[0]);
  for (const file of readdirSync(bundles).filter((name) => name.endsWith(".json")).sort()) {
    i18n.addResourceBundle("ar", "translation", JSON.parse(readFileSync(join(bundles, file), "utf8")), true, true);
  }
  return i18n.t;
}

/** Runs the work on the database file of the till whose application data lives in the data home. */
export async function withTillDatabase<T>(dataHome: string, fileName: string, work: (db: SqliteDriver) => Promise<T>): Promise<T> {
  const doors = new Doors({ ...process.env, XDG_DATA_HOME: dataHome });
  try {
    const commands = createDesktopCommands(createInvokeCommand((cmd, args) => doors.invoke(cmd, args as Record<string, unknown>)));
    return await work(await createDesktopSqliteDriver(fileName, commands));
  } finally {
    await doors.close();
  }
}

/** The command-line arguments, exactly so many, or the usage. */
export function argumentsOf(count: number, usage: string): string[] {
  const args = process.argv.slice(2);
  if (args.length !== count) throw new Error(`usage: ${usage}`);
  return args;
}
