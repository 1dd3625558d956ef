#!/bin/sh
# Runs one test program for CTest. A program that ends before gtest finishes its run (an _exit
# in the code under test, say) would pass with whatever status it left, with tests never run;
# gtest removes this file only at the end of a whole run. The program dies with this script, so
# a CTest time-out leaves nothing running.
marker=$(mktemp "${TMPDIR:-/tmp}/vorlyn-run.XXXXXX") || exit 1
TEST_PREMATURE_EXIT_FILE=$marker setpriv --pdeathsig KILL -- "$@"
status=$?
if [ -e "$marker" ]; then
  rm -f "$marker"
  echo "$1 ended before the end of its run (exit status $status)" >&2
  exit 1
fi
exit "$status"
