// Console lines of the front end all begin "[wendrilo] ", so support can filter them out of a log.
export function logWarning(text: string, cause?: unknown): void {
  if (cause === undefined) console.warn(`[wendrilo] ${text}`);
  else console.warn(`[wendrilo] ${text}`, cause);
}
