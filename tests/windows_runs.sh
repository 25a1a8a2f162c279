#!/usr/bin/env bash
# Runs on Windows under wine that need a whole process. swirlgen with a
# directory in the way of its table: one message naming the file, the step
# and the reason, status 1, nothing left behind. swirlgen writing its
# progress to a full device: status 1 and the reason. And Ctrl+C while the
# library's writer has its temporary file (wine hands a SIGINT to the
# program as the console's Ctrl+C event): the table is not replaced, the
# earlier one is unchanged and no temporary file is left. (Without the writer's hold the event would end the program
# at once, its temporary file left behind. Once the writer has let it go,
# the event ends the program, or the program reports the interrupted write
# and ends by itself: either may come first. Under wine an ending by Ctrl+C
# has status 0, on Windows STATUS_CONTROL_C_EXIT.)
#
#   tests/windows_runs.sh SWIRLGEN_EXE WINDOWS_FILE_TEST_EXE
set -euo pipefail
swirlgen=$(realpath "$1")
program=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
check() {  # check WHAT CONDITION...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}
others() { (cd "$1" && ls -A | grep -v -x -e vorl.dat -e out -e err || true); }

mkdir -p "$work/dir/vorl.dat"
status=0
(cd "$work/dir" && wine "$swirlgen" >out 2>err </dev/null) || status=$?
check "swirlgen with a directory in the way ends with status 1 (status $status)" test "$status" -eq 1
check "and says so once: $(cat "$work/dir/err")" \
  test "$(cat "$work/dir/err")" = "swirlgen: vorl.dat: rename: Permission denied"
check "and leaves the directory, and nothing else ($(others "$work/dir"))" \
  test -d "$work/dir/vorl.dat" -a -z "$(others "$work/dir")"

# A full device as standard output (a terminal to the C library, so the
# progress goes out unbuffered): the table is in place, and the failed
# writes are reported.
mkdir "$work/full"
status=0
(cd "$work/full" && wine "$swirlgen" >/dev/full 2>err </dev/null) || status=$?
check "swirlgen writing to a full device ends with status 1 (status $status)" test "$status" -eq 1
check "and says so once: $(cat "$work/full/err")" \
  test "$(cat "$work/full/err")" = "swirlgen: standard output: write: No space left on device"
check "with the table in place" test "$(sha256sum <"$work/full/vorl.dat" | cut -c1-16)" = 5a4aee1961450d42
rm -r "$work/full"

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
check "the table is not replaced (status $status; the program said: $(tr '\n' ' ' <"$work/out"))" \
  test "$(grep -c written "$work/out")" -eq 0
check "the earlier table is unchanged" test "$(cat "$work/vorl.dat")" = "old table"
check "no temporary file is left ($(others "$work" | tr '\n' ' '))" test -z "$(others "$work" | grep -v -x dir)"
[ "$failed" -eq 0 ]
