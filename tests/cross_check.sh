#!/usr/bin/env bash
# The same tables on another machine: runs a native swirlgen and one built
# for another architecture (through an emulator such as qemu-aarch64) over a
# table of parameter pairs, the fault cases among them, and requires the same
# table digest (or the same absence of a table), the same standard output
# (the progress lines, or the help), the same standard error and the same
# exit status from both.
#
#   tests/cross_check.sh NATIVE_SWIRLGEN EMULATOR OTHER_SWIRLGEN
set -euo pipefail
native=$(realpath "$1")
emulator=$2
other=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pairs=(
  ""                                   # the defaults
  "400 -4"                             # the centre needs extended precision
  "4.7908143109470272e+17 0"           # ties that correct rounding decides
  "-9.3311592849311002e+17 -0"
  "-1.0698490675544439e+18 0"
  "inf 0" "-inf -0"                    # every source on an integer
  "1e-16 3"                            # angles near 1e17
  "0.01 140000"                        # strong twist, huge offset
  "400 2000000"                        # offset beyond the double evaluation
  "-7.25 -0.75" "3 -65736"             # a tight swirl; columns wrapping modulo 2^16
  "1e-300 1.5"                         # sine and cosine of enormous angles
  "0x1.9p8 0x1.8p0" "+4e2x 1.5e0" "infinity 2" "abc 2" "1,5 2"  # the reading of the numbers
  "inf 9.2e18" "-1e300 -3e15" "1e5 1e18"  # huge offsets: the fixed-point sine and cosine
  "0 1.5" "1e-310 1.5" "inf inf" "400 nan" "nan 1.5" "inf 9223372036854775808" "400 1e300"  # faults
  "--help" "-V" "800"                  # no table, and a lone argument
)

run() {  # run DIR PROGRAM... : status, stderr, stdout's digest and table digest of one run
  local dir=$1
  shift
  mkdir -p "$dir"
  local status=0
  (cd "$dir" && "$@" >stdout 2>stderr) || status=$?
  echo "status $status"
  cat "$dir/stderr"
  echo "standard output $(sha256sum <"$dir/stdout" | cut -c1-16)"
  rm "$dir/stdout" "$dir/stderr"
  if [ -e "$dir/vorl.dat" ]; then sha256sum <"$dir/vorl.dat"; else echo "no table"; fi
}

failed=0
for i in "${!pairs[@]}"; do
  read -r -a args <<<"${pairs[$i]}"
  want=$(run "$work/n$i" "$native" ${args[@]+"${args[@]}"})
  got=$(run "$work/o$i" $emulator "$other" ${args[@]+"${args[@]}"})
  if [ "$got" == "$want" ]; then
    echo "same: swirlgen ${pairs[$i]}  ($(echo "$want" | tail -1 | cut -c1-16))"
  else
    echo "DIFFERENT: swirlgen ${pairs[$i]}"
    diff <(echo "$want") <(echo "$got") || true
    failed=$((failed + 1))
  fi
done
echo "cross-check: $((${#pairs[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
