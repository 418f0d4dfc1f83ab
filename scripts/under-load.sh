#!/usr/bin/env bash
# under-load.sh [-n N] COMMAND [ARG...]: runs COMMAND with N cores kept busy beside it (default: all
# but one, at least one), and exits with COMMAND's status. A wait in a test that holds only on an
# idle machine fails here too, as it would on a busy two-core CI machine:
#   scripts/under-load.sh scripts/test.sh
#   scripts/under-load.sh ctest --preset mingw -j2 -R e2e
set -euo pipefail
busy=$(($(nproc) - 1))
[ "$busy" -ge 1 ] || busy=1
if [ "${1:-}" = -n ]; then
  busy=$2
  shift 2
fi
[ $# -ge 1 ] || { echo "usage: $0 [-n N] COMMAND [ARG...]" >&2; exit 2; }
pids=()
stop() {
  [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap stop EXIT
for _ in $(seq "$busy"); do
  # a plain loop at normal priority: it competes for the core as a build or another suite would
  sh -c 'while :; do :; done' &
  pids+=($!)
done
echo "under-load.sh: $busy busy loop(s) beside: $*" >&2
set +e
"$@"
status=$?
set -e
exit "$status"
