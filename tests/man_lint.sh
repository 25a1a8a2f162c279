#!/bin/sh
# A manual page must render without a single warning: mandoc's lint where
# mandoc is installed, else groff's warnings. Exit 77 (skipped) with neither.
set -u
page=$1
if command -v mandoc >/dev/null 2>&1; then
  out=$(mandoc -T lint -W warning "$page" 2>&1)
elif command -v groff >/dev/null 2>&1; then
  out=$(groff -ww -z -man "$page" 2>&1)
else
  echo "neither mandoc nor groff is installed to check $page"
  exit 77
fi
if [ -n "$out" ]; then
  printf '%s\n' "$out"
  exit 1
fi
echo "$page: no warnings"
