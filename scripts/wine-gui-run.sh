#!/usr/bin/env bash
# Runs a Windows program under Wine with a screen of its own, for tests that open windows: a fresh
# clone of the test prefix kept in the state folder $1 (clone-tree.sh: hard links where it can,
# plus copied registry files, so registry changes stay with this run) with its own wineserver,
# kept and reported on as scripts/wine-run.sh does, and its own Xvfb screen (1280x1024x24, display
# number picked by Xvfb). Everything is removed afterwards. CTest's emulator for the GUI tests.
set -euo pipefail
here=$(dirname "$0")
state=$(realpath -m "$1")
shift
"$here/wine-prefix.sh" "$state"
# Listing the tests needs no screen: it runs in the test prefix itself.
for arg in "$@"; do
  [ "$arg" = --gtest_list_tests ] && exec "$here/wine-run.sh" "$state" "$@"
done

run=$(mktemp -d "$state/gui-XXXXXX")
xvfb=
cleanup() {
  "$here/wine-run.sh" --stop "$run"
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$run"
}
trap cleanup EXIT

"$here/clone-tree.sh" "$state/prefix" "$run/prefix" >/dev/null
for f in "$state"/prefix/*.reg; do cp --remove-destination "$f" "$run/prefix/"; done
ln -s "$state/home" "$run/home"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$run/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do
  [ -s "$run/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=:$(head -n1 "$run/display")

set +e
"$here/wine-run.sh" "$run" "$@"
status=$?
set -e
exit $status
