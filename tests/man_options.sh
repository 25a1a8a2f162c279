#!/bin/sh
# Every option that a program's --help lists appears in its manual page, so
# the two cannot drift apart. An option is a word that starts with - or --
# and a letter, at the start of a line or after a blank or a comma; in the
# page it is written with roff's \- for each hyphen.
set -eu
program=$1
page=$2
options=$("$program" --help | grep -oE '(^|[ ,[])--?[A-Za-z][A-Za-z-]*' | sed 's/^[ ,[]*//' | sort -u)
[ -n "$options" ] || { echo "$program --help lists no options"; exit 1; }
missing=0
for opt in $options; do
  pattern='(^|[^-])'$(printf '%s' "$opt" | sed 's/-/\\\\-/g')'([^A-Za-z-]|$)'
  if ! grep -qE -- "$pattern" "$page"; then
    echo "$page: $opt is missing (listed by $program --help)"
    missing=1
  fi
done
[ "$missing" -eq 0 ] && echo "$page: all $(echo "$options" | wc -l) options of $program --help"
exit "$missing"
