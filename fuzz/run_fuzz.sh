#!/usr/bin/env bash
# Builds the fuzzer and runs it for a bounded time: run_fuzz.sh [SECONDS] [RUNS]
# It stops at whichever bound comes first, and fails on any crash, hang or sanitizer finding;
# the input that caused it is kept in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
runs=${2:-200000}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
out=$PWD/build/fuzz
rm -rf "$out/seeds"
mkdir -p "$out/seeds" "$out/corpus" "$out/artifacts"
"$out/fuzz/make_fuzz_seeds" "$out/seeds"

# close_fd_mask=3 silences the tool's own progress lines and warnings; libFuzzer still reports.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:abort_on_error=1 \
"$out/fuzz/fuzz_d88" "$out/corpus" "$out/seeds" \
  -dict="$PWD/fuzz/d88.dict" -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 \
  -max_len=131072 -close_fd_mask=3 -artifact_prefix="$out/artifacts/" -print_final_stats=1
