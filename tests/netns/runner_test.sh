#!/usr/bin/env bash
# The namespace runner: the LAN it promises exists, the command's status comes back,
# and nothing it made outlives it, even when the command fails or leaves work running.
set -uo pipefail

runner=$(dirname "$0")/run-in-netns
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

names=$(mktemp)
trap 'rm -f "$names"' EXIT

# A failing command that leaves a listener behind: its status comes back, and both
# namespaces and the listener are gone afterwards.
"$runner" bash -c '
  echo "$WENDRILO_NETNS $WENDRILO_NETNS_PEER" > '"$names"'
  python3 -c "
import socket, time
s = socket.socket(); s.bind((\"192.0.2.20\", 7000)); s.listen(); time.sleep(600)" &
  exit 3'
status=$?
[[ $status -eq 77 ]] && exit 77
[[ $status -eq 3 ]] || fail "the command's status 3 came back as $status"
read -r inside peer < "$names"
for name in "$inside" "$peer"; do
  [[ -n $name && ! -e /run/netns/$name ]] || fail "namespace $name outlived the run"
done
pgrep -f 'bind\(\("192.0.2.20", 7000\)\)' >/dev/null && fail "the listener outlived the run"

# The LAN: lo and 192.0.2.20 inside, the peer at 192.0.2.1 reaching it, no host interface.
"$runner" bash -c '
  set -e
  ip -o link show lo | grep -q "<LOOPBACK,UP"
  ip -br addr show "$WENDRILO_NETNS_IF" | grep -q " 192.0.2.20/24"
  ! ip -br link | grep -qv -e "^lo " -e "^$WENDRILO_NETNS_IF@"
  python3 -c "
import socket
s = socket.socket(); s.bind((\"192.0.2.20\", 7001)); s.listen()
import subprocess
subprocess.run([\"ip\", \"netns\", \"exec\", \"$WENDRILO_NETNS_PEER\", \"python3\", \"-c\",
  \"import socket; socket.create_connection((\\\"192.0.2.20\\\", 7001), timeout=5)\"], check=True)
a, peer = s.accept()
assert peer[0] == \"192.0.2.1\", peer"
' || fail "the namespace's LAN is not as promised"

# Two runs at once do not collide.
"$runner" sleep 1 & first=$!
"$runner" sleep 1 & second=$!
wait "$first" || fail "the first of two parallel runs failed"
wait "$second" || fail "the second of two parallel runs failed"

[[ $failures -eq 0 ]] && echo "run-in-netns: all cases pass"
exit $((failures > 0))
