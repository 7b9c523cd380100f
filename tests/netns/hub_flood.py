"""Holds many connections to the hub from one machine, as a misbehaving device or an
attacker on the shop LAN would; run on the peer namespace by hub_flood_test.py.

    hub_flood.py idle|trickle HOST PORT SOURCE[,SOURCE...] PER_SOURCE

idle: each connection completes a TLS handshake and one kept-alive request, then
stays open saying nothing. trickle: each connection completes its handshake and
then sends its request head one byte every two seconds, and is opened again
whenever the hub closes it. Prints "ready" once every connection was tried, then
goes on until its standard input closes."""

import socket
import ssl
import sys
import threading
import time

CONTEXT = ssl._create_unverified_context()
HEAD = b"GET /api/lan/status HTTP/1.1\r\nHost: hub\r\nX-Padding: " + b"a" * 64 + b"\r\n\r\n"


def opened(host, port, source):
    raw = socket.create_connection((host, port), timeout=5, source_address=(source, 0))
    try:
        return CONTEXT.wrap_socket(raw, server_hostname="hub")
    except (OSError, ssl.SSLError):
        raw.close()
        raise


def idle(host, port, source, held):
    try:
        tls = opened(host, port, source)
        tls.sendall(HEAD)
        answer = b""
        while b"\r\n\r\n" not in answer:
            chunk = tls.recv(4096)
            if not chunk:
                return
            answer += chunk
        held.append(tls)
    except (OSError, ssl.SSLError):
        pass


def trickle(host, port, source, stop):
    while not stop.is_set():
        try:
            tls = opened(host, port, source)
            for byte in HEAD:
                if stop.wait(2):
                    return
                tls.sendall(bytes([byte]))
        except (OSError, ssl.SSLError):
            stop.wait(0.2)


def main():
    mode, host, port, sources, per_source = sys.argv[1:6]
    port, per_source = int(port), int(per_source)
    held, stop, threads = [], threading.Event(), []
    for source in sources.split(","):
        for _ in range(per_source):
            if mode == "idle":
                idle(host, port, source, held)
            else:
                thread = threading.Thread(target=trickle, args=(host, port, source, stop), daemon=True)
                thread.start()
                threads.append(thread)
    if mode == "trickle":
        time.sleep(1)  # every thread has had its go at the hub
    print(f"ready {len(held)}", flush=True)
    sys.stdin.read()
    stop.set()


if __name__ == "__main__":
    main()
