#!/bin/sh
# Proves every script in this folder, or the ones named: each Gappa script
# (.g) must be proved by gappa, with every rewriting hint an identity (no
# "not trivially equal" warning), each Sollya script (.sollya) must print
# "proved" for every check and "failed" for none. Then, for each line that
# says "claimed C", a copy with C on that line cut to 15/16 of itself must
# fail: no claim is looser than what its script proves by a sixteenth.
# Exits 77 (skipped) when gappa or sollya is missing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
for tool in gappa sollya; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT INT TERM

# Gappa's search can take another path from run to run, as the addresses of
# its terms differ with the process's address layout: a proof it finds is
# a proof, but a script it proves in most runs only would make this check
# answer at random. So the tools run with the layout fixed where setarch
# can do that.
fixed=""
if setarch "$(uname -m)" -R true >/dev/null 2>&1; then fixed="setarch $(uname -m) -R"; fi

# Whether the script proves what it claims: 0 when it does.
proves() {
  case "$1" in
    *.g)
      $fixed gappa "$1" >"$scratch/out" 2>&1 || return 1
      # A rewriting hint whose two sides differ proves nothing.
      ! grep -q 'not trivially equal' "$scratch/out" ;;
    *.sollya)
      $fixed sollya "$1" </dev/null >"$scratch/out" 2>&1 || return 1
      grep -q '^proved$' "$scratch/out" && ! grep -q '^failed$' "$scratch/out" ;;
  esac
}

failures=0
if [ $# -gt 0 ]; then scripts="$*"; else scripts=$(ls "$here"/*.g "$here"/*.sollya); fi
for script in $scripts; do
  name=$(basename "$script")
  if ! proves "$script"; then
    echo "FAIL $name: not proved"
    sed 's/^/    /' "$scratch/out"
    failures=$((failures + 1))
    continue
  fi
  claims=$(grep -n 'claimed [0-9]' "$script" | cut -d: -f1)
  if [ -z "$claims" ]; then
    echo "FAIL $name: claims nothing"
    failures=$((failures + 1))
    continue
  fi
  for line in $claims; do
    claim=$(sed -n "${line}p" "$script" | sed 's/.*claimed \([0-9][0-9.e+-]*\).*/\1/')
    cut=$(awk -v c="$claim" 'BEGIN { printf "%.6g", c * 15 / 16 }')
    tightened="$scratch/${name%.*}-tightened.${name##*.}"
    # On the claimed line only, every occurrence of the claimed number.
    awk -v n="$line" -v c="$claim" -v t="$cut" \
      'NR == n { out = ""; while ((i = index($0, c)) > 0) { out = out substr($0, 1, i - 1) t; $0 = substr($0, i + length(c)) } $0 = out $0 } { print }' \
      "$script" >"$tightened"
    if proves "$tightened"; then
      echo "FAIL $name:$line: still proved with $claim cut to $cut"
      failures=$((failures + 1))
    else
      echo "ok   $name:$line: proves $claim, not $cut"
    fi
  done
done
[ "$failures" -eq 0 ]
