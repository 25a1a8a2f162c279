#!/bin/sh
# The shared library exports exactly the C interface of swirl.h, and imports
# nothing that prints, exits, installs a signal handler or changes the
# locale. (sigaction it calls only to read whether a signal is ignored; the
# API test checks that no action changes.) Of the floating-point environment
# it calls only fegetenv and fesetenv, with which each call saves the
# caller's and puts it back (fp_env_test checks that it is put back exactly).
#   exported_symbols.sh LIBSWIRL_SO SWIRL_H
set -eu
lib=$1
header=$2
command -v nm >/dev/null || { echo "nm (binutils) not found: skipped"; exit 77; }
defined=$(nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//' | sort -u)
declared=$(sed -n 's/^SWIRL_API [^(]*[ *]\(swirl_[a-z_0-9]*\)(.*/\1/p' "$header" | sort -u)
status=0
extra=$(echo "$defined" | grep -v '^swirl_' || true)
[ -z "$extra" ] || { echo "exported beyond swirl_*:"; echo "$extra"; status=1; }
if [ "$defined" != "$declared" ]; then
  echo "exported and declared differ (< exported, > declared):"
  echo "$defined" >"${TMPDIR:-/tmp}/exported.$$"
  echo "$declared" | diff "${TMPDIR:-/tmp}/exported.$$" - || true
  rm -f "${TMPDIR:-/tmp}/exported.$$"
  status=1
fi
forbidden='^(printf|fprintf|vfprintf|puts|fputs|putchar|fwrite|perror|exit|_exit|_Exit|quick_exit|signal|sigprocmask|fesetround|feupdateenv|feenableexcept|fedisableexcept|setlocale|uselocale)$'
imported=$(nm -D --undefined-only "$lib" | awk '{print $2}' | sed 's/@.*//' | grep -E "$forbidden" || true)
[ -z "$imported" ] || { echo "the library calls what it must not:"; echo "$imported"; status=1; }
[ $status -eq 0 ] && echo "$(echo "$defined" | wc -l) symbols exported, all of swirl.h"
exit $status
