#!/usr/bin/env bash
# Ctrl+C while the library's writer has its temporary file, on Windows under
# wine, which hands a SIGINT to the program as the console's Ctrl+C event:
# the table is not replaced, the earlier one is unchanged and no temporary
# file is left. (Without the writer's hold the event would end the program
# at once, its temporary file left behind. Once the writer has let it go,
# the event ends the program, or the program reports the interrupted write
# and ends by itself: either may come first. Under wine an ending by Ctrl+C
# has status 0, on Windows STATUS_CONTROL_C_EXIT.)
#
#   tests/windows_ctrl_c.sh WINDOWS_FILE_TEST_EXE
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'old table' >"$work/vorl.dat"

wine "$program" hold "$(winepath -w "$work")" >"$work/out" 2>"$work/err" </dev/null &
pid=$!
for _ in $(seq 200); do
  grep -q writing "$work/out" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q writing "$work/out" || { echo "the writer never started: $(cat "$work/out" "$work/err")" >&2; exit 1; }
kill -INT "$pid"
status=0
wait "$pid" || status=$?

failed=0
check() {  # check WHAT CONDITION...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}
check "the table is not replaced (status $status; the program said: $(tr '\n' ' ' <"$work/out"))" \
  test "$(grep -c written "$work/out")" -eq 0
check "the earlier table is unchanged" test "$(cat "$work/vorl.dat")" = "old table"
check "no temporary file is left ($(cd "$work" && ls -A | grep -v -x -e out -e err | tr '\n' ' '))" \
  test "$(cd "$work" && ls -A | grep -v -x -e out -e err)" = vorl.dat
[ "$failed" -eq 0 ]
