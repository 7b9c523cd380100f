#!/usr/bin/env python3
"""The reference: the report tabs' statements run with libsqlite3 directly, every row fetched."""
import json
import sqlite3
import sys
import time

database, statements_file = sys.argv[1], sys.argv[2]
statements = json.load(open(statements_file))
db = sqlite3.connect(database, isolation_level=None)
for pragma in ("journal_mode = WAL", "busy_timeout = 5000", "foreign_keys = OFF", "synchronous = FULL"):
    db.execute(f"PRAGMA {pragma}")

start = time.perf_counter()
for statement in statements:
    db.execute(statement["sql"], statement["params"]).fetchall()
print(json.dumps({"ms": (time.perf_counter() - start) * 1000}))
