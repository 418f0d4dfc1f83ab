#!/usr/bin/env bash
# wine-run.sh STATE PROGRAM [ARG...]: runs a Windows program under Wine in the test prefix kept in
# the state folder STATE (made by wine-prefix.sh on first use). CTest's emulator for the mingw build.
# wine-run.sh --stop STATE: ends that prefix's wineserver (the test run's last step).
#
# The prefix's wineserver is started once, kept for good (-p) and ended by --stop. A server that
# ends after an idle time resets the connection of a program starting at that very moment ("wine
# client error ... recvmsg: Connection reset by peer"), and a test run has pauses of any length. A
# fresh server first runs a program with none of our handles: that starts Wine's background
# processes, which live as long as the server and, started by a test, would hold its output pipe
# open until the server ends.
#
# Wine's own error messages (its err class) are shown unless WINEDEBUG says otherwise. When the
# program fails without writing anything, this says what it knows: the exit status, how long the
# program ran, whether its server was started for it or already running, and whether it still runs.
set -euo pipefail
stop=0
if [ "${1:-}" = --stop ]; then
  stop=1
  shift
fi
state=$(realpath -m "$1")
shift
export HOME=$state/home WINEPREFIX=$state/prefix
export WINEDEBUG=${WINEDEBUG:--all,err+all}
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"

# Pids of the wineservers of this prefix (a server has the environment of the program that
# started it).
servers() {
  local pid found=()
  for pid in $(pgrep -x 'wineserver(64)?' || true); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      found+=("$pid")
    fi
  done
  echo "${found[*]}"
}

if [ "$stop" = 1 ]; then
  [ -d "$WINEPREFIX" ] || exit 0
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  exit 0
fi

"$(dirname "$0")/wine-prefix.sh" "$state"
exec 8>"$state/.server-lock"
flock 8
server="already running (pid $(servers))"
if wineserver -p </dev/null >/dev/null 2>&1 8>&-; then
  server="started for it (pid $(servers))"
  wine cmd /c exit </dev/null >/dev/null 2>&1 8>&- || true
fi
# On a screen, the desktop is made ready first (tests/fixtures/desktop_ready.cpp says why) by the
# program that ZORDELO_DESKTOP_READY names, and a holder keeps it open until the program has a
# window on it (the holder leaves at once when one runs already). The holder keeps nothing of ours
# open.
if [ -n "${DISPLAY:-}" ] && [ -n "${ZORDELO_DESKTOP_READY:-}" ]; then
  (wine "$ZORDELO_DESKTOP_READY" hold </dev/null >/dev/null 2>&1 8>&- &)
  if ! wine "$ZORDELO_DESKTOP_READY" 120 </dev/null >/dev/null 2>&1 8>&-; then
    echo "wine-run.sh: the desktop of $WINEPREFIX on $DISPLAY was not ready within two minutes" >&2
    exit 1
  fi
fi
exec 8>&-

# The program writes into two files, which followers copy on to the caller as they grow. A process
# that the program leaves behind holds them, not the caller's pipe: Wine's own helpers (explorer's
# desktop, a headless conhost) keep the standard error of the program that started them and live
# while any program of the desktop runs, and the test run would wait for them. The followers end
# once the program has ended and all it wrote is passed on.
seen=$(mktemp -d "$state/run-XXXXXX")
trap 'rm -rf "$seen"' EXIT
: >"$seen/out"
: >"$seen/err"
exec {in}<&0
started=$(date +%s%N)
wine "$@" <&"$in" >"$seen/out" 2>"$seen/err" {in}<&- &
program=$!
trap '[ -z "$program" ] || kill "$program" 2>/dev/null; rm -rf "$seen"' EXIT
tail -c +1 -s 0.1 -f --pid="$program" "$seen/out" {in}<&- &
out_pid=$!
tail -c +1 -s 0.1 -f --pid="$program" "$seen/err" >&2 {in}<&- &
err_pid=$!
set +e
wait "$program"
status=$?
program=
set -e
ended=$(date +%s%N)
wait "$out_pid" "$err_pid" || true
exec {in}<&-

if [ "$status" -ne 0 ] && [ ! -s "$seen/out" ] && [ ! -s "$seen/err" ]; then
  now=$(servers)
  now=${now:+"running (pid $now)"}
  {
    echo "wine-run.sh: $* ended with exit status $status after $(((ended - started) / 1000000)) ms and wrote nothing."
    echo "  wineserver of $WINEPREFIX: $server before the program started; now ${now:-not running}."
    [ "$status" -gt 128 ] && echo "  (a status over 128 is a signal to the Wine loader, or the low byte of a Windows exit code)"
    echo "  WINEDEBUG=$WINEDEBUG"
  } >&2
fi
exit "$status"
