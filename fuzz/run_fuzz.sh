#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time: run_fuzz.sh [SECONDS] [RUNS] [TARGET...]
# (every target by default: fuzz_d88, fuzz_options, fuzz_disk_name, fuzz_dat, fuzz_archive).
# Each stops at whichever bound comes first and fails on any crash, hang or sanitizer finding. A
# target's corpus, its log and the input behind a finding stay in build/fuzz/runs/TARGET/ between
# runs; libFuzzer runs there, so its own files (the -jobs logs among them) land there too.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
runs=${2:-200000}
shift $(($# < 2 ? $# : 2))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_d88 fuzz_options fuzz_disk_name fuzz_dat fuzz_archive)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
build=$PWD/build/fuzz

# Seeds for each target, made afresh: the fixture writer's disks, a few command lines, a few
# disk names (the first byte picks the encoding and the buffer), a few clrmamepro DATs, the
# tests' archives (the first byte picks the reader).
make_seeds() {
  local target=$1 seeds=$2
  rm -rf "$seeds"
  mkdir -p "$seeds"
  case $target in
    fuzz_d88) "$build/fuzz/make_fuzz_seeds" "$seeds" ;;
    fuzz_archive) "$build/fuzz/make_archive_seeds" "$seeds" ;;
    fuzz_options)
      printf 'd88music\0game.d88' >"$seeds/plain"
      printf 'd88music\0-l\0-d\0out\0--\0-' >"$seeds/short"
      printf 'd88music\0--directory=out\0--list=yes\0game.d88' >"$seeds/long"
      printf 'd88music\0-ldout\0-x\0--dir\0' >"$seeds/cluster"
      ;;
    fuzz_disk_name)
      printf '\000GAME DISK 1' >"$seeds/ascii"
      printf '\200\203\126\203\223\203\113\201\133\224\134\337' >"$seeds/shift-jis"
      printf '\000\201\377\340\100\360\100\007\"\\\241' >"$seeds/odd"
      printf '\100\201\100\201\100\201\100\201\100\201\100\201\100\201\100\201\100' >"$seeds/cut"
      ;;
    fuzz_dat)
      printf 'clrmamepro (\n\tname "list"\n\tversion 1\n)\n\ngame (\n\tname "g"\n\tdescription "d"\n\trom ( name "a.d88" size 348848 crc 0123ABCD md5 d41d8cd98f00b204e9800998ecf8427e sha1 0123456789abcdef0123456789abcdef01234567 )\n\trom ( name b.d88 size 1 crc 0000000f flags baddump )\n)\n' >"$seeds/game"
      printf '// comment\r\nemulator ( name e nested ( ( "(" ) ) )\r\nmachine(name m rom(name r size 5 crc 00000005 status verified)disk(name h sha1 x))\r\nresource ( name bios rom ( name bios.rom size 8 crc 00000001 status nodump ) )\n' >"$seeds/blocks"
      printf 'game ( name "\343\202\262" rom ( name "\343\202\262.d88" size 7 crc 0000ABCD ) rom ( name x size 7 crc 0000abcd sha1 0123456789ABCDEF0123456789ABCDEF01234567 ) )\n' >"$seeds/same-crc"
      printf 'game ( name g rom ( name r size 12x crc 1234 ) )\n' >"$seeds/malformed"
      printf 'game (\n\tname "open\n' >"$seeds/unclosed"
      ;;
  esac
}

for target in "${targets[@]}"; do
  work=$build/runs/$target
  mkdir -p "$work/corpus" "$work/artifacts"
  make_seeds "$target" "$work/seeds"
  dict=()
  [ "$target" = fuzz_d88 ] && dict=(-dict="$PWD/fuzz/d88.dict" -max_len=131072)
  [ "$target" = fuzz_dat ] && dict=(-dict="$PWD/fuzz/dat.dict" -max_len=8192)
  [ "$target" = fuzz_archive ] && dict=(-dict="$PWD/fuzz/archive.dict" -max_len=65536)
  echo "== $target: ${seconds} s or $runs runs; log in $work/fuzz.log"
  status=0
  # close_fd_mask=3 silences the tool's own output; libFuzzer's report goes to the log.
  (cd "$work" &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:abort_on_error=1 \
    "$build/fuzz/$target" corpus seeds "${dict[@]}" -max_total_time="$seconds" -runs="$runs" \
      -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 -artifact_prefix=artifacts/ \
      -print_final_stats=1) 2>"$work/fuzz.log" || status=$?
  grep -E '^Done|average_exec_per_sec' "$work/fuzz.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$work/fuzz.log"
    echo "$target failed (status $status); the input is in $work/artifacts/"
    exit 1
  fi
done
