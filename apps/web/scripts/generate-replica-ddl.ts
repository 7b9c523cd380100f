// Rewrites the generated schema module from the table declarations.
import { writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { GENERATED_MODULE_PATH, renderDdlModule } from "../src/local-db/schema/render";

const target = fileURLToPath(new URL(`../${GENERATED_MODULE_PATH}`, import.meta.url));
writeFileSync(target, renderDdlModule());
console.log(`wrote ${target}`);
