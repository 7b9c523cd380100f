// Runs in the till's own window: posts 10-line sales as the till posts one, by
// phase (BEGIN with the reads, the writes together, COMMIT), through the
// bridge on the shop file, each followed by the same statements run directly
// on a copy of the file in the native process. Reports through bench_sale_done.
(() => {
  const ROUNDS = 15;
  const PER_ROUND = 5;
  const WARM_UP_ROUNDS = 2;
  const LINES = 10;
  const NOW = "2025-06-01T10:00:00.000Z";
  // Rows of this run's sales never meet those of an earlier run on the same file.
  const RUN = Date.now().toString(36);
  const internals = window.__WENDRILO_INTERNALS__;
  const call = (cmd, args) => internals.invoke(cmd, args);

  // Every message the page posts to the shell is counted: the round trips.
  const handler = window.webkit.messageHandlers.wendrilo;
  const postMessage = handler.postMessage.bind(handler);
  let posts = 0;
  let sentBytes = 0;
  handler.postMessage = (text) => {
    posts += 1;
    sentBytes += text.length;
    return postMessage(text);
  };

  const PRODUCT = `SELECT "uid", "name_ar", "barcode", "cost_price" FROM "products" WHERE "uid" = ? AND "deleted_at" IS NULL`;
  // First expiry, first out: the product's batches with stock left, soonest expiry first.
  const BATCHES = `SELECT "b"."uid", "b"."expiry_date", (SELECT COALESCE(SUM("m"."qty_delta"), 0) FROM "stock_movements" AS "m" WHERE "m"."tenant_id" = ? AND "m"."product_uid" = "b"."product_uid" AND "m"."batch_uid" = "b"."uid") AS "qty" FROM "product_batches" AS "b" WHERE "b"."product_uid" = ? AND "b"."deleted_at" IS NULL ORDER BY "b"."expiry_date"`;
  const META = `SELECT "value" FROM "meta" WHERE "key" = ?`;
  const INVOICE = `INSERT INTO "invoices" ("uid", "tenant_id", "invoice_number", "subtotal", "tax_amount", "total", "profit", "currency", "shift_uid", "staff_uid", "device_uid", "sold_at", "created_at", "updated_at") VALUES (?, 'shop', ?, ?, ?, ?, ?, 'SAR', ?, ?, ?, ?, ?, ?)`;
  const ITEM = `INSERT INTO "invoice_items" ("uid", "tenant_id", "invoice_uid", "product_uid", "product_name", "qty", "unit_price", "cost_price", "total", "profit", "created_at", "updated_at") VALUES (?, 'shop', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`;
  const MOVEMENT = `INSERT INTO "stock_movements" ("uid", "tenant_id", "product_uid", "qty_delta", "reason", "ref_type", "ref_uid", "device_uid", "batch_uid", "created_at") VALUES (?, 'shop', ?, ?, 'sale', 'invoice', ?, ?, ?, ?)`;
  const PAYMENT = `INSERT INTO "invoice_payments" ("uid", "tenant_id", "invoice_uid", "method", "amount", "created_at", "updated_at") VALUES (?, 'shop', ?, 'cash', ?, ?, ?)`;
  const OUTBOX = `INSERT INTO "outbox" ("uid", "table_name", "action", "row_uid", "payload", "created_at", "seq") VALUES (?, ?, 'insert', ?, ?, ?, (SELECT COALESCE(MAX("seq"), 0) + 1 FROM "outbox"))`;
  const COUNTER = `INSERT INTO "meta" ("key", "value") VALUES (?, ?) ON CONFLICT ("key") DO UPDATE SET "value" = "excluded"."value"`;

  // The statements of sale n, each [door, sql, params].
  function sale(n) {
    const invoice = `bench-${RUN}-${n}`;
    const products = Array.from({ length: LINES }, (_, k) => `p${(n * LINES + k * 37) % 1000}`);
    const event = (table, uid, row) => ["run", OUTBOX, [`${uid}-ev`, table, uid, JSON.stringify(row), NOW]];
    const reads = [
      ...products.map((p) => ["select", PRODUCT, [p]]),
      ...products.map((p) => ["select", BATCHES, ["shop", p]]),
      ["select", META, ["invoice.next_number"]],
    ];
    const number = `B-${RUN}-${n}`;
    const invoiceRow = { uid: invoice, invoice_number: number, total: 1150, tax_amount: 150 };
    const writes = [["run", INVOICE, [invoice, number, 1000, 150, 1150, 300, "shift-1", "staff-1", "till-1", NOW, NOW, NOW]], event("invoices", invoice, invoiceRow)];
    products.forEach((product, k) => {
      const item = `${invoice}-i${k}`;
      const movement = `${invoice}-m${k}`;
      writes.push(["run", ITEM, [item, invoice, product, `منتج ${k}`, 1, 100, 70, 100, 30, NOW, NOW]]);
      writes.push(event("invoice_items", item, { uid: item, invoice_uid: invoice, product_uid: product, qty: 1 }));
      writes.push(["run", MOVEMENT, [movement, product, -1, invoice, "till-1", `b${product.slice(1)}-0`, NOW]]);
      writes.push(event("stock_movements", movement, { uid: movement, product_uid: product, qty_delta: -1 }));
    });
    writes.push(["run", PAYMENT, [`${invoice}-pay`, invoice, 1150, NOW, NOW]]);
    writes.push(event("invoice_payments", `${invoice}-pay`, { uid: `${invoice}-pay`, amount: 1150 }));
    writes.push(["run", COUNTER, ["invoice.next_number", String(n + 1)]]);
    return { reads, writes };
  }

  const send = ([door, sql, params]) => call(`wendrilo_db_${door}`, { sql, params });

  async function postByPhase({ reads, writes }) {
    await Promise.all([call("wendrilo_db_exec", { sql: "BEGIN IMMEDIATE" }), ...reads.map(send)]);
    await Promise.all(writes.map(send));
    await call("wendrilo_db_exec", { sql: "COMMIT" });
  }

  // What a kilobyte more in a message costs: a select of nothing, with and
  // without 16 KB of text in an argument the command ignores.
  async function microsPerKilobyte() {
    const plain = { sql: "SELECT 1 AS one WHERE 0", params: [] };
    const padded = { ...plain, padding: "x".repeat(16 * 1024) };
    const time = async (args) => {
      const start = performance.now();
      for (let i = 0; i < 50; i++) await call("wendrilo_db_select", args);
      return ((performance.now() - start) * 1000) / 50;
    };
    const differences = [];
    for (let round = 0; round < 15; round++) differences.push(((await time(padded)) - (await time(plain))) / 16);
    differences.sort((a, b) => a - b);
    return differences[Math.floor(differences.length / 2)];
  }

  const everything = ({ reads, writes }) => [["exec", "BEGIN IMMEDIATE", []], ...reads, ...writes, ["exec", "COMMIT", []]];

  // The page's clock counts whole milliseconds, so each side is timed over a
  // round of sales; the two sides take turns going first.
  document.addEventListener("DOMContentLoaded", async () => {
    try {
      await call("wendrilo_db_open", { filename: "wendrilo-bench.sqlite3" });
      const results = [];
      let n = 0;
      for (let round = 0; round < WARM_UP_ROUNDS + ROUNDS; round++) {
        const sales = Array.from({ length: PER_ROUND }, () => sale(n++));
        const ours = async () => {
          posts = 0;
          sentBytes = 0;
          const start = performance.now();
          for (const statements of sales) await postByPhase(statements);
          return { micros: ((performance.now() - start) * 1000) / PER_ROUND, trips: posts / PER_ROUND, sent: sentBytes / PER_ROUND };
        };
        const reference = async () => {
          let micros = 0;
          for (const statements of sales) micros += await call("bench_reference_sale", { statements: everything(statements) });
          return micros / PER_ROUND;
        };
        const [mine, referenceMicros] =
          round % 2 === 0 ? [await ours(), await reference()] : [await reference(), await ours()].reverse();
        const texts = everything(sales[0]).map(([, sql]) => sql);
        const repeated = texts.join("").length - [...new Set(texts)].join("").length;
        if (round >= WARM_UP_ROUNDS) {
          results.push({ ours: mine.micros, reference: referenceMicros, trips: mine.trips, sent: mine.sent, repeated, count: texts.length });
        }
      }
      await call("bench_sale_done", { report: { results, microsPerKilobyte: await microsPerKilobyte() } });
    } catch (error) {
      await call("bench_sale_done", { report: { error: String(error && error.message ? error.message : JSON.stringify(error)) } });
    }
  });
})();
