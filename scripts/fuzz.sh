#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang under ASan and UBSan in their own build folder and
# runs them.
#   scripts/fuzz.sh [build-dir] [seconds]
#     seconds 0: the brief run of `make test`: each target on a fixed number of inputs (the tests
#                labelled "fuzz" in the build folder)
#     seconds N: `make fuzz`: each target for N seconds in turn; the corpus grows in
#                <build-dir>/fuzz/corpus/<target> from run to run, findings land in
#                <build-dir>/fuzz/findings/
#   FUZZ_TARGETS="sor_parse engine" runs only those targets; FUZZ_ARGS adds libFuzzer options.
# Exits non-zero when a target finds a fault.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-fuzz}
seconds=${2:-0}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
jobs=${JOBS:-$(nproc)}

if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: run scripts/install-deps.sh" >&2
  exit 1
fi
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOTDR_FUZZ=ON -DOTDR_GUI=OFF -DOTDR_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target fuzzers -j "$jobs"

if [ "$seconds" = 0 ]; then
  cd "$build"
  exec ctest -L fuzz --output-on-failure -j "$jobs"
fi

targets=${FUZZ_TARGETS:-$(cd "$build/bin" && ls fuzz_* | grep -v make_seeds | sed 's/^fuzz_//')}
findings="$build/fuzz/findings"
mkdir -p "$findings"
status=0
total=0
summary=""
for t in $targets; do
  corpus="$build/fuzz/corpus/$t"
  mkdir -p "$corpus"
  log="$findings/$t.log"
  echo "== $t for ${seconds} s"
  # shellcheck disable=SC2086
  if ! "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$t-" ${FUZZ_ARGS:-} "$corpus" "$build/fuzz/seeds/$t" >"$log" 2>&1; then
    status=1
    echo "   finding: see $log and $findings/$t-*"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  runs=${runs:-0}
  total=$((total + runs))
  summary+=$(printf '%-18s %12s inputs\n' "$t" "$runs")$'\n'
done
printf '%s' "$summary"
printf '%-18s %12s inputs\n' total "$total"
exit $status
