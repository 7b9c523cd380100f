import { parseArgs } from "node:util";
import { DEMO_OWNER, DEMO_STAFF, SEED_NAMES, type SeedName } from "./demo-seed.js";
import { startCloudDouble } from "./server.js";

// npm run cloud-double -- --port P [--seed demo|restaurant] [--state FILE] [--https] [--host 127.0.0.1]
function fail(message: string): never {
  console.error(`[cloud-double] ${message}`);
  process.exit(2);
}

const { values } = parseArgs({
  options: {
    port: { type: "string" },
    host: { type: "string" },
    seed: { type: "string" },
    state: { type: "string" },
    https: { type: "boolean", default: false },
  },
  strict: true,
});

const port = values.port === undefined ? 0 : Number(values.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) fail(`--port must be a port number, not ${JSON.stringify(values.port)}`);
const seed = values.seed as SeedName | undefined;
if (seed !== undefined && !SEED_NAMES.includes(seed)) fail(`unknown seed ${JSON.stringify(seed)}; the seeds are ${SEED_NAMES.join(", ")}`);

const started = await startCloudDouble({
  port,
  host: values.host,
  seed,
  stateFile: values.state,
  https: values.https,
}).catch((error: unknown) => fail(error instanceof Error ? error.message : String(error)));

console.log(`[cloud-double] listening on ${started.origin}`);
if (started.demo) {
  console.log(`[cloud-double] ${seed} shop ${started.demo.shopName}: sign in as ${DEMO_OWNER.email} / ${DEMO_OWNER.password}`);
  for (const member of DEMO_STAFF) console.log(`[cloud-double] demo staff: ${member.role} PIN ${member.pin}`);
}

for (const signal of ["SIGINT", "SIGTERM"] as const) {
  process.once(signal, () => {
    void started.close().then(() => process.exit(0));
  });
}
