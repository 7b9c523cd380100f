#!/usr/bin/env python3
"""The reference: the snapshot's rows inserted with libsqlite3 directly, page by page as the engine applies them."""
import json
import sqlite3
import sys
import time

database, rows_file = sys.argv[1], sys.argv[2]
tables = json.load(open(rows_file))
db = sqlite3.connect(database, isolation_level=None)
for pragma in ("journal_mode = WAL", "busy_timeout = 5000", "foreign_keys = OFF", "synchronous = FULL"):
    db.execute(f"PRAGMA {pragma}")
PAGE = 500

start = time.perf_counter()
for table, rows in tables.items():
    columns = list(rows[0].keys())
    changeable = [c for c in columns if c not in ("uid", "tenant_id", "created_at")]
    def quoted(name):
        return '"' + name + '"'
    sql = (
        f"INSERT INTO {quoted(table)} ({', '.join(map(quoted, columns))}) VALUES ({', '.join('?' for _ in columns)}) "
        f"ON CONFLICT(\"uid\") DO UPDATE SET {', '.join(quoted(c) + ' = excluded.' + quoted(c) for c in changeable)}"
    )
    for first in range(0, len(rows), PAGE):
        db.execute("BEGIN IMMEDIATE")
        db.executemany(sql, [tuple(row[c] for c in columns) for row in rows[first:first + PAGE]])
        db.execute("COMMIT")
print(json.dumps({"ms": (time.perf_counter() - start) * 1000}))
