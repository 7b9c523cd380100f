import { existsSync } from "node:fs";
import { join } from "node:path";
import { distDir } from "./chromium";

export default function requireBuild(): void {
  for (const file of ["index.html", "sw.js"]) {
    if (!existsSync(join(distDir, file))) throw new Error(`${join(distDir, file)} is missing: run npm run build first`);
  }
}
