#!/usr/bin/env bash
# The journey runner: a display server that is slow to start is waited for, one that never starts fails the
# run at once with its own words, and neither the journey's directory nor its display server outlives it.
set -uo pipefail

runner=$(dirname "$0")/run-journey
real_xvfb=$(command -v Xvfb) || { echo "SKIPPED: no Xvfb here" >&2; exit 77; }
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
mkdir "$stubs/slow" "$stubs/broken"
# Slower to start than a busy machine's usual: the runner used to give up on it after ten seconds and then
# wait for the live server to end, which it never did.
printf '#!/bin/sh\nsleep 12\nexec %s "$@"\n' "$real_xvfb" >"$stubs/slow/Xvfb"
printf '#!/bin/sh\necho "Xvfb: no screens could be made" >&2\nexit 1\n' >"$stubs/broken/Xvfb"
chmod +x "$stubs/slow/Xvfb" "$stubs/broken/Xvfb"

PATH=$stubs/slow:$PATH timeout 120 "$runner" bash -c \
  'xdotool getdisplaygeometry >/dev/null && echo "${DISPLAY#:} $HOME" >"$0"; exit 5' "$stubs/seen"
status=$?
[[ $status -eq 5 ]] || fail "with a slow display server the command's status 5 came back as $status"
if { read -r display home <"$stubs/seen"; } 2>/dev/null; then
  [[ ! -e $home ]] || fail "the journey's directory $home outlived it"
  [[ ! -e /tmp/.X$display-lock ]] || fail "the display server of :$display outlived the journey"
else
  fail "the command never saw a working display"
fi

PATH=$stubs/broken:$PATH timeout 120 "$runner" true 2>"$stubs/said"
status=$?
[[ $status -eq 1 ]] || fail "with a display server that never starts the run ended with $status, not 1"
grep -q "no screens could be made" "$stubs/said" || fail "the display server's own words were not passed on"

[[ $failures -eq 0 ]] && echo "run-journey: all cases pass"
exit $((failures > 0))
