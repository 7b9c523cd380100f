#!/usr/bin/env python3
"""Scan to line: a shop of 50 000 products in the real window; the time from the
scanner's Enter to the painted cart line, against the repository's barcode lookup
sent through the page's own database bridge, in the same run, interleaved; and,
interleaved too, the floor under any page: a copy of a line appended by hand.
Ends with: RATIO scan_to_line_ms <ours> <reference> <ratio>."""

import os
import re
import statistics
import sys
from pathlib import Path

# The stand-in answers on the cloud origin the program was built with: unless one is given, the build's own
# (a build made for another port than the default would otherwise wait on a stand-in it never reaches).
if "WENDRILO_CLOUD_ORIGIN" not in os.environ:
    cache = Path(os.environ["WENDRILO_PROGRAM"]).resolve().parent / "CMakeCache.txt"
    built = re.search(r"^WENDRILO_CLOUD_ORIGIN:\w+=(\S+)$", cache.read_text(), re.M) if cache.is_file() else None
    if built:
        os.environ["WENDRILO_CLOUD_ORIGIN"] = built.group(1)

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "desktop"))
from till_window import ENTER, StandIn, TillTestCase, TillWindow  # noqa: E402

PRODUCTS = 50_000
SCANS = 50

CALL = """
const [cmd, args, done] = arguments;
window.__WENDRILO_INTERNALS__.invoke(cmd, args).then((v) => done({ ok: true, v }), (e) => done({ ok: false, v: String(e && e.message || e) }));
"""

# Products and their units as the catalogue would hold them, sent in batches through the page's bridge.
BATCH = 400
AT = "2026-01-01T00:00:00.000Z"
PRODUCT_COLUMNS = ("uid", "tenant_id", "name_ar", "name_en", "barcode", "cost_price", "unit", "is_active", "kind", "created_at", "updated_at")
UNIT_COLUMNS = ("uid", "tenant_id", "product_uid", "unit_name", "barcode", "conversion_factor", "price_retail", "is_base_unit", "is_default", "created_at", "updated_at")


def barcode(i):
    return f"29{i:011d}"


def seed_rows(tenant):
    for table, columns, row in (
        ("products", PRODUCT_COLUMNS, lambda i: [f"BENCHP{i:020d}", tenant, f"صنف {i}", f"Item {i}", barcode(i), 50, "piece", 1, "standard", AT, AT]),
        ("product_units", UNIT_COLUMNS, lambda i: [f"BENCHU{i:020d}", tenant, f"BENCHP{i:020d}", "piece", barcode(i), 1, 100 + i % 900, 1, 1, AT, AT]),
    ):
        names = ", ".join(f'"{c}"' for c in columns)
        for first in range(1, PRODUCTS + 1, BATCH):
            ids = range(first, min(first + BATCH, PRODUCTS + 1))
            values = ", ".join("(" + ", ".join("?" for _ in columns) + ")" for _ in ids)
            yield f'INSERT INTO "{table}" ({names}) VALUES {values}', [v for i in ids for v in row(i)]


# Types the code into the focused scan field as a wedge scanner does, presses Enter, and answers the
# milliseconds until the frame that draws the new line has been painted, until the line stood in the
# document (the part before any painting), until the frame after it began (two animation frames), and until
# the animation callbacks of the frame that draws it (what lies between them and the paint is that frame's
# own drawing).
SCAN = """
const [code, done] = arguments;
const input = document.getElementById('wn-scan-input');
const rows = () => document.querySelectorAll('table.wn-cart tbody tr').length;
const before = rows();
const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
setter.call(input, code);
input.dispatchEvent(new Event('input', { bubbles: true }));
setTimeout(() => {
  const start = performance.now();
  // The frame that draws the line runs its animation callbacks, then paints; a message posted from those
  // callbacks is handled once that paint is done. A second frame's callbacks come one frame later still.
  const painted = (inDom) => requestAnimationFrame(() => {
    const frame = performance.now() - start;
    const channel = new MessageChannel();
    let drawn = null;
    channel.port1.onmessage = () => { drawn = performance.now() - start; };
    channel.port2.postMessage(null);
    requestAnimationFrame(() => done([drawn ?? performance.now() - start, inDom, performance.now() - start, frame]));
  });
  const observer = new MutationObserver(() => {
    if (rows() > before) { observer.disconnect(); painted(performance.now() - start); }
  });
  observer.observe(document.body, { childList: true, subtree: true });
  input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
}, 0);
"""

# The floor under the page: a copy of the cart's last line appended by hand, with no lookup and no React, timed
# to its paint the same way as a scan; it is taken out again, and its removal painted, before the next scan.
BARE = """
const [done] = arguments;
const body = document.querySelector('table.wn-cart tbody');
const start = performance.now();
const row = body.lastElementChild.cloneNode(true);
body.appendChild(row);
row.scrollIntoView({ block: 'nearest' });
requestAnimationFrame(() => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    const painted = performance.now() - start;
    row.remove();
    requestAnimationFrame(() => requestAnimationFrame(() => done(painted)));
  };
  channel.port2.postMessage(null);
});
"""

# The page's clock counts whole milliseconds and one lookup takes a few: it is timed over LOOKUPS in a row.
LOOKUPS = 10
LOOKUP = """
const [tenant, code, times, done] = arguments;
const sql = 'SELECT "p".* FROM "products" AS p WHERE p."tenant_id" = ? AND p."deleted_at" IS NULL AND (? = 1 OR p."is_active" = 1) AND (p."barcode" = ?) ORDER BY p."name_ar" LIMIT ?';
const lookup = () => window.__WENDRILO_INTERNALS__.invoke('wendrilo_db_select', { sql, params: [tenant, 0, code, 60] });
(async () => {
  const start = performance.now();
  for (let i = 0; i < times; i++) if ((await lookup()).length !== 1) return -1;
  return (performance.now() - start) / times;
})().then(done, () => done(-1));
"""


def main():
    cloud = StandIn()
    try:
        demo = cloud.demo()
        case = TillTestCase()
        case.cloud, case.demo, case.till = cloud, demo, TillWindow()
        till = case.till
        try:
            case.to_lock_screen()
            till.button("كاشير", timeout=60)
            tenant = demo["tenantUid"]
            for sql, params in seed_rows(tenant):
                answer = till.driver.run_async(CALL, "wendrilo_db_run", {"sql": sql, "params": params})
                if not answer["ok"]:
                    raise SystemExit(f"seeding refused: {answer['v']}")
            till.type_into(till.field("الرقم السري"), "2468" + ENTER)
            till.wait("document.querySelector('nav.wn-nav')")
            till.button("شاشة البيع")
            till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'")
            ours, in_dom, two_frames, frames, reference, bare = [], [], [], [], [], []
            step = PRODUCTS // SCANS
            for n in range(SCANS):
                code = barcode((n * step + 7) % PRODUCTS + 1)
                painted, stood, second, frame = till.driver.run_async(SCAN, code)
                ours.append(painted)
                in_dom.append(stood)
                two_frames.append(second)
                frames.append(frame)
                took = till.driver.run_async(LOOKUP, tenant, code, LOOKUPS)
                if took < 0:
                    raise SystemExit(f"the reference lookup did not find {code}")
                reference.append(took)
                bare.append(till.driver.run_async(BARE))
            lines = till.run("return document.querySelectorAll('table.wn-cart tbody tr').length")
            if lines != SCANS:
                raise SystemExit(f"expected {SCANS} lines, the cart holds {lines}")
        finally:
            till.close()
    finally:
        cloud.close()
    a, b = statistics.median(ours), statistics.median(reference)
    print(f"scan to painted line over {SCANS} scans of {PRODUCTS} products: median {a:.1f} ms; barcode lookup through the bridge: {b:.2f} ms")
    print(f"  Enter to the line in the document: median {statistics.median(in_dom):.1f} ms; to the frame that draws it: "
          f"median {statistics.median(frames):.1f} ms; to the start of the next frame (two animation frames): "
          f"median {statistics.median(two_frames):.1f} ms")
    # The drawing of a frame that adds a line grows with the lines already in the cart: shown by halves.
    drawing = [p - f for p, f in zip(ours, frames)]
    half = SCANS // 2
    print(f"  that frame's drawing, animation callbacks to painted: median {statistics.median(drawing):.1f} ms; "
          f"lines 1-{half}: {statistics.median(drawing[:half]):.1f} ms, lines {half + 1}-{SCANS}: {statistics.median(drawing[half:]):.1f} ms")
    floor = statistics.median(bare)
    print(f"  a copy of the last line appended by hand, with no lookup and no React: painted after a median {floor:.1f} ms, "
          f"{floor / b:.2f}x the lookup")
    print(f"RATIO scan_to_line_ms {a:.2f} {b:.2f} {a / b:.2f}")


if __name__ == "__main__":
    main()
