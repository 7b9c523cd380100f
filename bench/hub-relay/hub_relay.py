#!/usr/bin/env python3
"""Relaying pushes: tills push 10-event batches with a proven token, each on a new
TLS connection as tills do, through the hub (wendrilo-doors) and through nginx
terminating TLS before the same cloud stand-in (TLS 1.3, a P-256 key, 2 workers,
upstream keep-alive). Same client, same concurrency; runs alternate, after a
round through both that is not counted, and the stand-in is reset before each.
Two more rounds each, with every client keeping its connection, split each
server's CPU a request into relaying and opening and closing the connection.
Run inside tests/netns/run-in-netns, so that the hub's fixed port and the
stand-in's are this run's own."""

import json
import multiprocessing
import os
import shutil
import ssl
import statistics
import subprocess
import sys
import tempfile
import time
import http.client
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests/netns"))
from hub_lan import Hub, StandIn, wait_until  # noqa: E402

# Rounds swing by a fifth on a shared machine; five make the median steadier.
ROUNDS = 5
KEPT_ROUNDS = 2
SECONDS = 5
CLIENTS = 8
DEVICE = "01A" + "A" * 23
HUB = ("127.0.0.1", 7431)
NGINX = ("127.0.0.1", 7443)

NGINX_CONF = """
worker_processes 2;
pid {dir}/nginx.pid;
error_log {dir}/error.log warn;
events {{ worker_connections 1024; }}
http {{
  access_log off;
  client_body_temp_path {dir}/body;
  proxy_temp_path {dir}/proxy;
  upstream cloud {{ server 127.0.0.1:{cloud_port}; keepalive 32; }}
  server {{
    listen 127.0.0.1:{port} ssl;
    ssl_certificate {dir}/cert.pem;
    ssl_certificate_key {dir}/key.pem;
    ssl_protocols TLSv1.3;
    ssl_ecdh_curve X25519:prime256v1:secp384r1;
    client_max_body_size 2m;
    location / {{
      proxy_pass http://cloud;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
    }}
  }}
}}
"""


def client(target, token, deadline, worker, counts, keep):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    context.minimum_version = ssl.TLSVersion.TLSv1_3
    headers = {"Authorization": "Bearer " + token, "X-Device-Id": DEVICE, "Content-Type": "application/json"}
    done = sent = 0
    connection = None
    while time.time() < deadline:
        events = [{"eventId": f"w{worker}-{sent}-{i}", "tableName": "sales", "action": "insert",
                   "rowUid": f"w{worker}-{sent}-{i}", "payload": {"total": i}} for i in range(10)]
        sent += 1
        if connection is None:
            connection = http.client.HTTPSConnection(*target, timeout=30, context=context)
        try:
            connection.request("POST", "/api/sync/push", body=json.dumps({"events": events}), headers=headers)
            answer = connection.getresponse()
            answer.read()
            if answer.status == 200:
                done += 1
        finally:
            if not keep:
                connection.close()
                connection = None
    if connection is not None:
        connection.close()
    counts[worker] = done


def cpu_seconds(pids):
    """User and system time so far of the processes (all their threads)."""
    ticks = 0
    for pid in pids:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        ticks += int(fields[11]) + int(fields[12])
    return ticks / os.sysconf("SC_CLK_TCK")


def nginx_processes(master):
    children = Path(f"/proc/{master}/task/{master}/children").read_text().split()
    return [master, *map(int, children)]


def measure(target, token, pids, cloud, keep):
    """Requests a second, the server's and the stand-in's CPU time per request in milliseconds, and the share
    of one core the stand-in was busy: near 1, the stand-in and not the server sets the pace."""
    counts = multiprocessing.Manager().dict()
    deadline = time.time() + SECONDS
    workers = [multiprocessing.Process(target=client, args=(target, token, deadline, i, counts, keep))
               for i in range(CLIENTS)]
    before, cloud_before, started = cpu_seconds(pids), cpu_seconds([cloud]), time.time()
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    spent, cloud_spent = cpu_seconds(pids) - before, cpu_seconds([cloud]) - cloud_before
    done = sum(counts.values())
    return (done / SECONDS, 1000 * spent / max(done, 1), 1000 * cloud_spent / max(done, 1),
            cloud_spent / (time.time() - started))


def alternated(rounds):
    """Each round through both servers, the hub first in even rounds and nginx first in odd ones."""
    pair = (("hub", HUB), ("nginx", NGINX))
    for round_number in rounds:
        for name, target in pair if round_number % 2 == 0 else pair[::-1]:
            yield round_number, name, target


def main():
    work = Path(tempfile.mkdtemp(prefix="wendrilo-bench-relay-"))
    stand_in = StandIn()
    cloud_port = int(os.environ["WENDRILO_CLOUD_ORIGIN"].rsplit(":", 1)[1])
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                    "-keyout", work / "key.pem", "-out", work / "cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1"],
                   check=True, capture_output=True)
    (work / "nginx.conf").write_text(NGINX_CONF.format(dir=work, cloud_port=cloud_port, port=NGINX[1]))
    nginx = subprocess.Popen(["nginx", "-c", str(work / "nginx.conf"), "-g", "daemon off;"])
    hub = Hub()
    hub.configure(True, HUB[0])

    def one_round(name, target, keep=False):
        tenant = stand_in.demo()["tenantUid"]
        token = stand_in.call("POST", "/__double/tokens", {"sub": "owner", "ten": tenant, "dev": DEVICE,
                                                            "expiresIn": 3600})["accessToken"]
        # The token proven: the cloud answered a sync request carrying it through the hub.
        proof = subprocess.run(["curl", "-sk", "-o", "/dev/null", "-w", "%{http_code}", "-H",
                                "Authorization: Bearer " + token, "-H", "X-Device-Id: " + DEVICE,
                                f"https://{HUB[0]}:{HUB[1]}/api/sync/pull?since=0"], capture_output=True)
        assert proof.stdout == b"200", proof.stdout
        wait_until(lambda: subprocess.run(["curl", "-sk", "-o", "/dev/null", f"https://{NGINX[0]}:{NGINX[1]}/"])
                   .returncode == 0, what="nginx")
        pids = [hub.process.pid] if name == "hub" else nginx_processes(nginx.pid)
        return measure(target, token, pids, stand_in.process.pid, keep)

    try:
        figures = {"hub": [], "nginx": []}
        cpu = {"hub": [], "nginx": []}
        cloud_cpu = {"hub": [], "nginx": []}
        # The stand-in grows faster through a run (its compiler warms up), and
        # the hub always going first met it slower in every round: a first round
        # through both is not counted, and the order flips every round after it.
        for round_number, name, target in alternated(range(-1, ROUNDS)):
            rate, per_request, cloud_per_request, cloud_busy = one_round(name, target)
            if round_number < 0:
                print(f"{name}: warm-up, {rate:.0f} requests/s", flush=True)
                continue
            figures[name].append(rate)
            cpu[name].append(per_request)
            cloud_cpu[name].append(cloud_per_request)
            print(f"{name}: {rate:.0f} requests/s, {per_request:.2f} ms CPU a request, stand-in "
                  f"{cloud_per_request:.2f} ms a request and busy {cloud_busy:.2f} of a core", flush=True)
        for name in figures:
            print(f"{name}: requests/s {min(figures[name]):.0f} to {max(figures[name]):.0f}, median CPU a request "
                  f"{statistics.median(cpu[name]):.2f} ms, the stand-in's behind it "
                  f"{statistics.median(cloud_cpu[name]):.2f} ms")
        # The stand-in sets the pace of the rounds on kept connections, so only
        # their CPU a request is told, not their rates.
        kept = {"hub": [], "nginx": []}
        for _, name, target in alternated(range(KEPT_ROUNDS)):
            kept[name].append(one_round(name, target, keep=True)[1])
        for name in kept:
            relaying = statistics.median(kept[name])
            print(f"{name}: relaying on a kept connection {relaying:.2f} ms CPU a request, opening and closing "
                  f"the connection {statistics.median(cpu[name]) - relaying:.2f} ms")
        ours, reference = statistics.median(figures["hub"]), statistics.median(figures["nginx"])
        print(f"RATIO hub_relay {ours:.0f} {reference:.0f} {ours / reference:.2f}")
    finally:
        hub.remove()
        nginx.terminate()
        nginx.wait(10)
        stand_in.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
