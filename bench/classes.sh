#!/usr/bin/env bash
# Whole-run timing of swirlgen for each class of parameters, side by side
# with the durable floor: a program that only writes the same 128,000 bytes
# to a new file, syncs it and renames it over vorl.dat (what any safe
# writer of the table must do), linked statically as swirlgen is. Runs
# alternate A B A B; each figure is the median of the paired ratios
# swirlgen / floor, quartiles in brackets.
#
#   bench/classes.sh [ROUNDS] [SWIRLGEN]      (defaults: 200, build/swirlgen)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rounds=${1:-200}
swirlgen=$(realpath "${2:-build/swirlgen}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/alternate" "$here/alternate.c"

pairs=("" "inf 0" "-inf -0" "1e-16 3" "0.01 140000" "400 2000000" "4.7908143109470272e+17 0"
  "400 1e12" "400 1e17" "0.37 -6.1e18" "-3e-17 -6.1e18" "1e10 5e18")
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
for pair in "${pairs[@]}"; do
  read -r -a args <<<"$pair"
  mkdir -p "$work/a" "$work/b"
  (cd "$work/a" && "$swirlgen" ${args[@]+"${args[@]}"} >/dev/null)
  # The floor writes exactly the bytes swirlgen wrote for these parameters.
  "$here/make_floor.sh" "$work/a/vorl.dat" "$work/floor" static
  printf '%-28s ' "swirlgen ${pair:-(defaults)}:"
  "$work/alternate" "$rounds" "$work/a" "$work/b" "$work/floor" -- "$swirlgen" ${args[@]+"${args[@]}"} | tr -s "\n " " "; echo
done
