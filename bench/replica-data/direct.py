#!/usr/bin/env python3
"""The reference: the benchmark's statements on SQLite directly, in process, on a copy of the same file."""
import json
import sqlite3
import sys
import time

database, rounds = sys.argv[1], int(sys.argv[2])
sql = json.load(open(sys.argv[3]))
db = sqlite3.connect(database, isolation_level=None)
for pragma in ("journal_mode = WAL", "busy_timeout = 5000", "foreign_keys = OFF", "synchronous = NORMAL"):
    db.execute(f"PRAGMA {pragma}")
NOW = "2025-01-01T00:00:00.000Z"


def timed(step):
    start = time.perf_counter()
    for i in range(rounds):
        step(i)
    return (time.perf_counter() - start) / rounds * 1e6


def sale(i):
    invoice = f"bench-direct-{i}"
    db.execute("BEGIN IMMEDIATE")
    db.execute(sql["invoice"], (invoice, "shop", f"D-{i}", 1000, NOW, NOW, NOW))
    for line in range(6):
        db.execute(sql["item"], (f"{invoice}-{line}", "shop", invoice, f"p{line}", "منتج", 1, 100, 100, NOW, NOW))
    db.execute(sql["payment"], (f"{invoice}-pay", "shop", invoice, 1000, NOW, NOW))
    db.execute(sql["movement"], (f"{invoice}-mv", "shop", "p1", -1, NOW))
    db.execute(sql["outbox"], (f"{invoice}-ev", "invoices", "insert", invoice, "{}", NOW))
    db.execute("COMMIT")


print(json.dumps({
    "barcode": timed(lambda i: db.execute(sql["barcode"], ("shop", f"629{(i * 7919) % 50000:09d}")).fetchall()),
    "name": timed(lambda i: db.execute(sql["name"], ("shop", f"منتج {(i * 31) % 1000}%")).fetchall()),
    "sale": timed(sale),
}))
