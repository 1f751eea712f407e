#!/usr/bin/env bash
# The whole suite's time, as CI's two-core machine would take it: each source tree given (default: this
# one) built in Release with its tests into <tree>/build/rel, then `ctest -j2` on two pinned processors,
# one tree right after the other. For each: the run's wall time, its processor time (user + sys of the
# whole run: what the load of other programs changes least), the entries' summed time, the platform
# guard's (taxslip_tests:Plataformas/NotaDaPlataforma...) and the longest entries; with two trees, the
# entries that grew most from the first to the second.
#   bench/suite-time.sh [tree ...]
# Settings (environment): CPUS (processors to pin, default 2,3), JOBS (build jobs, default 3), BUILD=0 to
# run the trees as built, TOP (entries listed, default 15), OUT (folder of the logs, default
# /tmp/suite-time).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- "$here"
CPUS=${CPUS:-2,3}
JOBS=${JOBS:-3}
TOP=${TOP:-15}
OUT=${OUT:-/tmp/suite-time}
mkdir -p "$OUT"
export QT_QPA_PLATFORM=offscreen
"$here/scripts/test-services.sh" start

n=0
summaries=()
for tree in "$@"; do
  tree=$(cd "$tree" && pwd)
  n=$((n + 1))
  build="$tree/build/rel"
  if [ "${BUILD:-1}" != 0 ]; then
    cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPK_BUILD_TESTS=ON -DPK_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" -j "$JOBS" >"$OUT/build-$n.log" 2>&1 || { tail -n 30 "$OUT/build-$n.log"; exit 1; }
  fi
  log="$OUT/ctest-$n.log"
  echo "== $tree: ctest -j2 on processors $CPUS" >&2
  /usr/bin/time -v -o "$OUT/time-$n.txt" taskset -c "$CPUS" ctest --test-dir "$build" -j2 --timeout 600 >"$log" 2>&1 || true
  # Each entry's time as CTest gives it: "<n>/<total> Test #<i>: <name> ....   Passed   12.34 sec".
  sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: (.*[^ .]) \.+ *(\*\*\*)?([A-Za-z ]+[A-Za-z]|Exception: [^0-9]*) +([0-9.]+) sec$/\4\t\3\t\1/p' "$log" |
    sort -t$'\t' -k3 >"$OUT/entries-$n.tsv"
  wall=$(sed -nE 's/^Total Test time \(real\) = +([0-9.]+) sec/\1/p' "$log")
  cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.1f", s }' "$OUT/time-$n.txt")
  sum=$(awk -F'\t' '{ s += $1 } END { printf "%.1f", s }' "$OUT/entries-$n.tsv")
  guard=$(awk -F'\t' '$3 ~ /^taxslip_tests:Plataformas\/NotaDaPlataforma/ { s += $1 } END { printf "%.1f", s }' "$OUT/entries-$n.tsv")
  entries=$(wc -l <"$OUT/entries-$n.tsv")
  notpassed=$(awk -F'\t' '$2 != "Passed"' "$OUT/entries-$n.tsv" | wc -l)
  summaries+=("$(printf '%-40s wall %7s s  cpu %7s s  summed %7s s  guard %7s s  entries %4s (not passed: %s)' \
    "$(basename "$tree")" "$wall" "$cpu" "$sum" "$guard" "$entries" "$notpassed")")
  echo "-- the $TOP longest entries of $tree (seconds):"
  sort -t$'\t' -k1 -rn "$OUT/entries-$n.tsv" | awk -F'\t' -v top="$TOP" 'NR <= top { printf "%8.2f  %s\n", $1, $3 }'
  awk -F'\t' '$2 != "Passed" { printf "  not passed: %s (%s)\n", $3, $2 }' "$OUT/entries-$n.tsv"
done

if [ "$n" -ge 2 ]; then
  echo "-- the entries that grew most from the first tree to the last (seconds: first, last, change):"
  join -t$'\t' -1 2 -2 2 -a 1 -a 2 -e 0 -o 0,1.1,2.1 \
    <(awk -F'\t' '{ print $1 "\t" $3 }' "$OUT/entries-1.tsv" | sort -t$'\t' -k2) \
    <(awk -F'\t' '{ print $1 "\t" $3 }' "$OUT/entries-$n.tsv" | sort -t$'\t' -k2) |
    awk -F'\t' '{ printf "%8.2f %8.2f %+8.2f  %s\n", $2, $3, $3 - $2, $1 }' | sort -k3 -rn | awk -v top="$TOP" 'NR <= top'
fi
echo "-- summary (logs in $OUT):"
printf '%s\n' "${summaries[@]}"
