// Runs in the till's own window (bundled into one page script by
// scripts/run-benchmarks): posts 10-line sales through the till's own posting,
// the shop repository's recordSale over the desktop driver and the bridge, on
// the shop file. The statements each sale sent are recorded and run again, in
// the same order, directly on a copy of the file in the native process: the
// reference. Reports through bench_sale_done.
import { createDesktopSqliteDriver } from "../../apps/web/src/local-db/driver";
import { createShopRepository } from "../../apps/web/src/local-db/repository/shop-repository";
import type { SaleLineRequest, SaleRequest } from "../../apps/web/src/local-db/repository/sale-request";
import { createDesktopCommands } from "../../apps/web/src/platform/desktop/commands";
import { createInvokeCommand } from "../../apps/web/src/platform/desktop/invoke-command";
import type { InvokeFn } from "../../apps/web/src/platform/native-invoker";

const ROUNDS = 15;
// The shop file's log is copied back into it about every ten sales (the
// reference copies it inside the commit that makes it long): a round of ten
// holds about one copy on either side, where rounds of five put the
// reference's copies into every other round and its median on either side.
const PER_ROUND = 10;
// The posting's code runs slower while the page compiles it: about fifty sales.
const WARM_UP_ROUNDS = 5;
const LINES = 10;
/** Products with units and dated batches in the shop file (bench/replica-data/build-shop.mts). */
const STOCKED = 1000;
const SOLD_AT = "2025-06-01T10:00:00.000Z";

interface Internals {
  invoke(cmd: string, args?: unknown): Promise<unknown>;
}
type Door = "exec" | "run" | "select";
type Statement = [Door, string, unknown[]];

const page = window as unknown as {
  __WENDRILO_INTERNALS__: Internals;
  webkit: { messageHandlers: { wendrilo: { postMessage(text: string): void } } };
};
const internals = page.__WENDRILO_INTERNALS__;
const call = (cmd: string, args?: unknown) => internals.invoke(cmd, args);

// Every message the page posts to the shell is counted: the round trips. A long message goes in pieces, each
// marked with a leading "<" (first), "+" or ">" (last): one message, one round trip.
const handler = page.webkit.messageHandlers.wendrilo;
const postMessage = handler.postMessage.bind(handler);
let posts = 0;
let sentBytes = 0;

// Where the page's time goes, per round trip: its own work since the last answer before the trip's first
// call (think), making the calls up to the message (build), posting the message (post), and from there to
// the trip's last answer (flight). The page's clock counts whole milliseconds, so only sums over a round
// mean much.
interface Trip {
  calls: number;
  // Whether any of its calls writes rows (the run door), which makes it the sale's write trip.
  writes: boolean;
  think: number;
  firstCall: number;
  sent?: number;
  posted?: number;
  answered?: number;
}
let trips: Trip[] = [];
let lastAnswer = 0;
const tripKind = (trip: Trip) => (trip.writes ? "writes" : trip.calls === 1 ? "commit" : "reads");

handler.postMessage = (text: string) => {
  const piece = /^[<+>]/.test(text);
  const last = !piece || text.startsWith(">");
  if (last) posts += 1;
  sentBytes += piece ? text.length - 1 : text.length;
  const trip = trips.at(-1);
  const sent = performance.now();
  postMessage(text);
  if (!trip || trip.posted !== undefined) return;
  trip.sent ??= sent;
  if (last) trip.posted = performance.now();
};

// The database statements sent, in sending order, which is the order they run in.
let recorded: Statement[] = [];
const recording: InvokeFn = (command, args) => {
  const { sql, params } = (args ?? {}) as { sql?: string; params?: unknown[] };
  if (sql !== undefined) recorded.push([command.replace("wendrilo_db_", "") as Door, sql, params ?? []]);
  const now = performance.now();
  let trip = trips.at(-1);
  if (!trip || trip.sent !== undefined) {
    trip = { calls: 0, writes: false, think: now - lastAnswer, firstCall: now };
    trips.push(trip);
  }
  trip.calls += 1;
  if (command === "wendrilo_db_run") trip.writes = true;
  const answer = call(command, args);
  const answered = () => {
    lastAnswer = trip.answered = performance.now();
  };
  answer.then(answered, answered);
  return answer;
};

/** Microseconds per sale of each step of each kind of trip, and the page's work after the last answer. */
function pageSteps(end: number): Record<string, number> {
  const steps: Record<string, number> = { tail: end - lastAnswer };
  const add = (name: string, ms: number) => (steps[name] = (steps[name] ?? 0) + ms);
  for (const trip of trips) {
    const kind = tripKind(trip);
    add(`${kind}.think`, trip.think);
    add(`${kind}.build`, trip.sent! - trip.firstCall);
    add(`${kind}.post`, trip.posted! - trip.sent!);
    add(`${kind}.flight`, trip.answered! - trip.posted!);
  }
  return Object.fromEntries(Object.entries(steps).map(([name, ms]) => [name, (ms * 1000) / PER_ROUND]));
}

function sale(n: number): SaleRequest {
  const lines: SaleLineRequest[] = Array.from({ length: LINES }, (_, k) => {
    const product = (n * LINES + k * 37) % STOCKED;
    return {
      productUid: `p${product}`,
      productName: `منتج ${product}`,
      unitUid: `u${product}`,
      unitName: "حبة",
      qty: 1,
      unitPrice: { amount: 100, currency: "SAR" },
      costPrice: { amount: 70, currency: "SAR" },
      discount: { amount: 0, currency: "SAR" },
    };
  });
  return {
    lines,
    payments: [{ method: "cash", amount: { amount: 1150, currency: "SAR" } }],
    currency: "SAR",
    discount: { amount: 0, currency: "SAR" },
    tax: { amount: 150, currency: "SAR" },
    soldAt: SOLD_AT,
    shiftUid: "shift-1",
    staffUid: "staff-1",
  };
}

// What a kilobyte more in a message costs: a select of nothing, with and
// without 16 KB of text in an argument the command ignores.
async function microsPerKilobyte(): Promise<number> {
  const plain = { sql: "SELECT 1 AS one WHERE 0", params: [] };
  const padded = { ...plain, padding: "x".repeat(16 * 1024) };
  const time = async (args: unknown) => {
    const start = performance.now();
    for (let i = 0; i < 50; i++) await call("wendrilo_db_select", args);
    return ((performance.now() - start) * 1000) / 50;
  };
  const differences: number[] = [];
  for (let round = 0; round < 15; round++) differences.push(((await time(padded)) - (await time(plain))) / 16);
  differences.sort((a, b) => a - b);
  return differences[Math.floor(differences.length / 2)]!;
}

// The page's clock counts whole milliseconds, so each side is timed over a
// round of sales. The reference replays what the posting sent, so it follows it.
document.addEventListener("DOMContentLoaded", async () => {
  try {
    const driver = await createDesktopSqliteDriver("wendrilo-bench.sqlite3", createDesktopCommands(createInvokeCommand(recording)));
    const repository = createShopRepository(driver, { tenantId: "shop", deviceId: "bench" });
    const results = [];
    let n = 0;
    for (let round = 0; round < WARM_UP_ROUNDS + ROUNDS; round++) {
      const requests = Array.from({ length: PER_ROUND }, () => sale(n++));
      await call("bench_native_steps");
      recorded = [];
      posts = 0;
      sentBytes = 0;
      trips = [];
      let firstSale = 0;
      const start = performance.now();
      lastAnswer = start;
      for (const request of requests) {
        await repository.recordSale(request);
        firstSale ||= recorded.length;
      }
      const end = performance.now();
      const ours = ((end - start) * 1000) / PER_ROUND;
      const tripsPerSale = posts / PER_ROUND;
      const steps = pageSteps(end);
      const native = (await call("bench_native_steps")) as { busy: number; idle: number };
      steps["native.busy"] = native.busy / PER_ROUND;
      steps["native.idle"] = native.idle / PER_ROUND;
      const sent = sentBytes / PER_ROUND;
      const statements = recorded;
      const reference = ((await call("bench_reference_sale", { statements })) as number) / PER_ROUND;
      const texts = statements.slice(0, firstSale).map(([, sql]) => sql);
      const repeated = texts.join("").length - [...new Set(texts)].join("").length;
      if (round >= WARM_UP_ROUNDS) results.push({ ours, reference, trips: tripsPerSale, sent, repeated, count: texts.length, steps });
    }
    await call("bench_sale_done", { report: { results, microsPerKilobyte: await microsPerKilobyte() } });
  } catch (error) {
    const text = error instanceof Error ? error.message : JSON.stringify(error);
    await call("bench_sale_done", { report: { error: text } });
  }
});
