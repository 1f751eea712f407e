#!/usr/bin/env bash
# Runs a build folder's tests with CTest (further arguments go to ctest), every test's whole output kept
# in <build>/Testing/junit.xml, and names the entries whose output holds a sanitizer's finding. A finding
# printed by a thread still running as its program ends does not fail the entry (the program ends
# first): only its output tells. Ends non-zero where a test failed or any output holds a finding.
#   ./scripts/test-findings.sh build/asan -j 3
set -uo pipefail
build=${1:?usage: test-findings.sh <build folder> [ctest options]}
shift
junit="$build/Testing/junit.xml"
rm -f "$junit"
rc=0
ctest --test-dir "$build" --output-junit "$(realpath -m "$junit")" --test-output-size-passed 0 \
  --test-output-size-failed 0 "$@" || rc=$?
if [ ! -s "$junit" ]; then
  echo "no test output to read: $junit was not written" >&2
  exit 2
fi
# The findings' marks as the sanitizers print them: the report's header and the undefined-behaviour line.
found=$(awk '/<testcase / { match($0, /name="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7) }
             /(Address|Leak|Thread|Memory|UndefinedBehavior)Sanitizer|runtime error:/ { if (!(name in seen)) { seen[name]; print name } }' "$junit")
if [ -n "$found" ]; then
  echo "sanitizer findings in the output of:"
  sed 's/^/  /' <<<"$found"
  [ "$rc" -ne 0 ] || rc=1
else
  echo "no sanitizer finding in the output of any test ($junit)"
fi
exit "$rc"
