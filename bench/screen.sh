#!/usr/bin/env bash
# A screen of the whole parameter space: every pair of a fixed grid of cang
# and crad (every size and sign, the infinities, the offsets up to the
# 64-bit limit), then random pairs from a seed, each run once and timed;
# the ten slowest complete runs are then set beside the durable floor for
# their own table (bench/make_floor.sh, linked statically as swirlgen is),
# runs alternating floor, swirlgen, floor, ..., and their median paired
# ratio printed with its quartiles.
# Runs that end with an arithmetic fault (status 3) write no table and are
# listed apart.
#
#   bench/screen.sh [SEED] [RANDOM] [ROUNDS] [SWIRLGEN]
#                   (defaults: 1, 200 random pairs, 41 rounds, build/swirlgen)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seed=${1:-1}
random=${2:-200}
rounds=${3:-41}
swirlgen=$(realpath "${4:-build/swirlgen}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/alternate" "$here/alternate.c"
cc -O2 -o "$work/time_each" "$here/time_each.c"

cangs=(0.5 -0.5 3 -3 400 -400 1e5 -1e5 1e16 -1e16 4.79e17 1e30 -1e30 1e300 -1e300 inf -inf 1e-17 -3e-17 1e-300)
crads=(0 -0 1.5 -150 7e4 1e9 1e12 1e15 3e15 -3e15 1e17 1e18 5e18 -5e18 9e18 -9.2e18)
{
  for cang in "${cangs[@]}"; do
    for crad in "${crads[@]}"; do echo "$cang $crad"; done
  done
  # Random pairs: |cang| from 1e-300 to 1e300 and |crad| from 1e-300 to
  # 9.2e18, log-uniform, either sign; now and then an infinite cang.
  awk -v seed="$seed" -v n="$random" 'BEGIN {
    srand(seed)
    for (i = 0; i < n; i++) {
      s1 = rand() < 0.5 ? "-" : ""; s2 = rand() < 0.5 ? "-" : ""
      if (rand() < 0.05) cang = s1 "inf"; else cang = sprintf("%s%.17g", s1, 10 ^ (600 * rand() - 300))
      crad = sprintf("%s%.17g", s2, 9.2 * 10 ^ (318.9 * rand() - 300))
      print cang, crad
    }
  }'
} >"$work/pairs"

mkdir -p "$work/once"
"$work/time_each" "$work/once" "$swirlgen" <"$work/pairs" >"$work/times"
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
echo "$(wc -l <"$work/times") pairs run once (seed $seed): $(awk '$2 == 0' "$work/times" | wc -l) complete," \
  "$(awk '$2 == 3' "$work/times" | wc -l) ended by an arithmetic fault, $(awk '$2 != 0 && $2 != 3' "$work/times" | wc -l) otherwise"
echo "slowest faulting runs (ms, status, cang, crad):"
awk '$2 != 0' "$work/times" | sort -rn | head -3 | sed 's/^/  /'
echo "the ten slowest complete runs, each against the durable floor for its table:"
awk '$2 == 0' "$work/times" | sort -rn | head -10 >"$work/slowest"
while read -r ms status cang crad; do
  mkdir -p "$work/a" "$work/b"
  (cd "$work/a" && "$swirlgen" "$cang" "$crad" >/dev/null)
  "$here/make_floor.sh" "$work/a/vorl.dat" "$work/floor" static
  printf '  %-26s once %7.2f ms:' "$cang $crad" "$ms"
  "$work/alternate" "$rounds" "$work/a" "$work/b" "$work/floor" -- "$swirlgen" "$cang" "$crad" | tr -s "\n " " "
  echo
done <"$work/slowest"
