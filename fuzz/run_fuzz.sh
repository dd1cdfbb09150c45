#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time:
#   run_fuzz.sh [-j WORKERS] [--build-jobs JOBS] [--coverage] [SECONDS] [RUNS] [TARGET...]
# (every target by default: fuzz_d88, fuzz_options, fuzz_disk_name, fuzz_dat, fuzz_archive,
# fuzz_front, fuzz_folder_name, fuzz_stream, fuzz_run). Each stops at whichever bound comes first (with
# several workers, each worker runs up to RUNS) and fails on any crash, hang or sanitizer
# finding; the runs and findings of each target are printed as it ends. WORKERS (also
# FUZZ_WORKERS) runs that many libFuzzer processes per target on one corpus; JOBS (also
# FUZZ_BUILD_JOBS) bounds the build's parallel jobs, the machine's cores by default. The runs/s
# printed are each worker's runs over the target's whole time, so a target whose runs end
# within a second still gets its true rate. --coverage (also
# FUZZ_COVERAGE=1) then replays every corpus through a coverage build (build/fuzz-coverage) and
# prints the lines reached per source file; it needs llvm-profdata and llvm-cov, and is skipped
# with a note when either is missing. A target's corpus, its log and the input behind a finding
# stay in build/fuzz/runs/TARGET/ between runs; libFuzzer runs there, so its own files (the
# workers' logs among them) land there too.
set -euo pipefail
cd "$(dirname "$0")/.."
workers=${FUZZ_WORKERS:-1}
coverage=${FUZZ_COVERAGE:-0}
jobs=${FUZZ_BUILD_JOBS:-$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)}
while [ $# -gt 0 ]; do
  case $1 in
    -j | --workers) workers=$2; shift 2 ;;
    -j*) workers=${1#-j}; shift ;;
    --workers=*) workers=${1#--workers=}; shift ;;
    --build-jobs) jobs=$2; shift 2 ;;
    --build-jobs=*) jobs=${1#--build-jobs=}; shift ;;
    --coverage) coverage=1; shift ;;
    *) break ;;
  esac
done
seconds=${1:-60}
runs=${2:-200000}
shift $(($# < 2 ? $# : 2))
all=(fuzz_d88 fuzz_options fuzz_disk_name fuzz_dat fuzz_archive fuzz_front fuzz_folder_name fuzz_stream
  fuzz_run)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
build=$PWD/build/fuzz

# Seeds for each target, made afresh: the fixture writer's disks, a few command lines, a few
# disk names (the first byte picks the encoding and the buffer), a few clrmamepro DATs, the
# tests' archives (the first byte picks the reader); the front end's and the stream's control
# bytes (see their targets) before the fixture writer's disks; a few paths for the folder names.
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
      printf 'd88music\0--help' >"$seeds/help"
      printf '/usr/bin/d88music\0-V' >"$seeds/version"
      printf 'd88music' >"$seeds/alone"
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
      # Software lists and Logiqx DATs, read by the XML parser.
      "$build/fuzz/make_fuzz_seeds" --xml "$seeds"
      # Lists packed as collectors get them: a gzip of one, and a zip where the host has zip.
      gzip -c "$seeds/game" >"$seeds/game-gz"
      # One that unpacks past the limit the target reads lists within.
      { cat "$seeds/game"; head -c 5000 /dev/zero | tr '\0' ' '; } | gzip -c >"$seeds/past-limit-gz"
      if command -v zip >/dev/null 2>&1; then
        cp "$seeds/game" "$seeds/list.dat"
        (cd "$seeds" && zip -q game-zip list.dat && mv game-zip.zip game-zip && rm list.dat)
      fi
      ;;
    fuzz_front)
      local disks=$build/runs/disks
      rm -rf "$disks"
      mkdir -p "$disks"
      "$build/fuzz/make_fuzz_seeds" "$disks"
      # control bytes: observer, language, locale, facts / disks, failure, long path, "-", drop,
      # the sink in trouble
      local n=0 control disk
      for control in '\000\000\000\000\000abc\000' '\132\001\000\000\000\343\202\262\000' \
        '\143\002\000\000\000\203\121\241\000' '\164\013\000\000\000\364\200\200\000' \
        '\115\000\000\000\000\364\220\200\000' '\031\051\000\000\000Z x\000' \
        '\201\021\000\000\000"q\047\000' '\000\005\000\100\000abc\000' '\121\004\260\022\000abc\000' \
        '\104\003\000\000\000o/a\000' '\073\000\000\000\000\377\376\200\000' \
        '\000\101\000\000\000abc\000' '\010\141\000\000\000abc\000' '\000\202\000\000\000abc\000' \
        '\000\343\000\000\000abc\000' '\010\300\000\000\000abc\000'; do
        for disk in game damaged several repeating marked; do
          n=$((n + 1))
          { printf "$control"; cat "$disks/$disk.d88"; } >"$seeds/$n-$disk"
        done
      done
      printf '\044\000\000\000\000abc\000' >"$seeds/empty"
      printf '\004\000\000\000\000abc\000PK\003\004' >"$seeds/zip"
      # Other formats, named with quotes the shell hint must keep; a raw 2D image.
      printf '\000\000\000\000\000q\047x\0007z\274\257\047\034\000\004' >"$seeds/7z"
      printf '\001\000\000\000\000q\047x\000GIF89a\001\000' >"$seeds/gif"
      printf '\002\000\000\000\000raw\001' >"$seeds/raw"
      printf '\000\000\000\000\000abc\000\3757zXZ\000\000' >"$seeds/xz"
      printf '\000\000\000\000\000abc\000Rar!\032\007\001\000' >"$seeds/rar"
      printf '\000\000\000\000\000abc\000\211PNG\r\n\032\n' >"$seeds/png"
      printf '\000\000\000\000\000abc\000MZ\220\000' >"$seeds/exe"
      printf '\000\000\000\000\000abc\000\177ELF\002\001' >"$seeds/elf"
      { printf '\001\000\000\000\000raw\001'; cat "$disks/game.d88"; } >"$seeds/raw-game"
      ;;
    fuzz_folder_name)
      printf '\000\000game.d88' >"$seeds/plain"
      printf '\002\000-' >"$seeds/stdin"
      printf '\003\000dir/sub/..d88' >"$seeds/dots"
      printf '\000\000dir/noext' >"$seeds/noext"
      printf '\000\010a/\343\202\262\343\202\262.d88' >"$seeds/cut"
      printf '\000\000dir/' >"$seeds/folder"
      { printf '\011\000'; head -c 400 /dev/zero | tr '\0' 'x'; printf '.d88'; } >"$seeds/long"
      ;;
    fuzz_stream)
      local disks=$build/runs/disks
      rm -rf "$disks"
      mkdir -p "$disks"
      "$build/fuzz/make_fuzz_seeds" "$disks"
      # control bytes: source and failures / the copy's limit / the stream's length / start
      printf '\000\377\377\377\001\000\002\005abcdefg' >"$seeds/pipe-64k-plus-1"
      printf '\001\350\003\000\000\000\000\000' >"$seeds/pipe-path-limit"
      cat "$disks/game.d88" >>"$seeds/pipe-path-limit"
      { printf '\012\377\377\377\000\000\000\000'; cat "$disks/game.d88"; } >"$seeds/memory-named"
      { printf '\043\377\377\377\000\000\000\000'; cat "$disks/game.d88"; } >"$seeds/file-run"
      { printf '\044\377\377\377\000\000\000\007'; cat "$disks/several.d88"; } >"$seeds/stdin-file-run"
      { printf '\040\377\377\377\000\000\000\000'; cat "$disks/damaged.d88"; } >"$seeds/pipe-run"
      { printf '\004\377\377\377\000\000\000\100'; cat "$disks/several.d88"; } >"$seeds/stdin-file"
      printf '\020\377\377\377\000\000\000\000abc' >"$seeds/no-temporary-folder"
      printf '\140\377\377\377\000\000\000\000abc' >"$seeds/input-closed"
      printf '\047\377\377\377\000\000\000\000' >"$seeds/missing"
      { printf '\005\377\377\377\000\000\000\003'; cat "$disks/game.d88"; } >"$seeds/medium-fails"
      { printf '\045\377\377\377\000\000\000\003'; cat "$disks/game.d88"; } >"$seeds/medium-fails-run"
      printf '\046\377\377\377\000\000\000\000abc' >"$seeds/folder-run"
      printf '\006\377\377\377\000\000\000\000abc' >"$seeds/folder"
      { printf '\203\377\377\377\000\000\000\000'; cat "$disks/game.d88"; } >"$seeds/file-fails"
      { printf '\200\377\377\377\000\000\000\020'; cat "$disks/game.d88"; } >"$seeds/copy-full"
      { printf '\240\377\377\377\000\000\000\020'; cat "$disks/game.d88"; } >"$seeds/copy-full-run"
      printf '\002\377\377\377\000\000\000\000' >"$seeds/memory-empty"
      ;;
    fuzz_run)
      local disks=$build/runs/disks
      rm -rf "$disks"
      mkdir -p "$disks"
      "$build/fuzz/make_fuzz_seeds" "$disks"
      # control bytes: the run, the disks, the output folder, the DAT, the limits (see the target);
      # the last four walk the folder of all four disks, one of them in a subfolder (and with the
      # texts, a zip in another), so that the cut mirrors the folders below the one given.
      local n=0 control disk
      for control in '\000\000\000\000\000' '\001\001\000\000\000' '\002\003\001\000\000' '\003\000\000\000\000' \
        '\104\000\000\000\000' '\205\000\000\000\000' '\206\004\200\001\000' '\007\010\000\000\000' \
        '\000\021\005\000\000' '\000\041\001\000\000' '\000\101\000\000\000' '\000\201\000\000\000' \
        '\000\001\061\000\000' '\000\000\010\000\000' '\200\000\100\000\000' '\012\001\002\000\000' \
        '\234\000\000\007\000' '\063\001\000\003\000' '\145\002\000\002\000' '\056\203\021\000\000' \
        '\000\043\001\000\000' '\000\043\001\020\000' '\001\043\000\020\000' '\007\043\000\000\000'; do
        for disk in game damaged several marked; do
          n=$((n + 1))
          { printf "$control"; cat "$disks/$disk.d88"; } >"$seeds/$n-$disk"
        done
      done
      { printf '\002\000\000\000\000'; cat "$disks/past-limit.d88"; } >"$seeds/past-limit"
      { printf '\000\000\000\000\000'; cat "$disks/past-limit.d88"; } >"$seeds/past-limit-cut"
      # Files that cannot grow, trees that cannot be listed, lists not in the lists, broken DATs.
      for control in '\000\000\000\000\002' '\002\200\000\000\003' '\000\004\000\000\002' \
        '\002\040\000\020\010' '\202\000\000\001\000' '\000\000\000\000\020' \
        '\000\000\000\000\040' '\000\000\000\000\060' '\000\000\000\000\100' \
        '\000\041\001\000\012' '\001\041\000\020\000' '\002\200\000\200\000' \
        '\005\200\000\200\000' '\000\200\000\000\003' '\002\000\000\000\200' \
        '\005\000\000\000\200'; do
        n=$((n + 1))
        { printf "$control"; cat "$disks/game.d88"; } >"$seeds/$n-game"
      done
      # The archives of the archive target as they are, plain, walked and with no folder for
      # their members' copies; -d of folders that cannot be made or are too long.
      local archives=$build/runs/archives
      rm -rf "$archives"
      mkdir -p "$archives"
      "$build/fuzz/make_archive_seeds" "$archives"
      for archive in "$archives"/*; do
        n=$((n + 1))
        { printf '\002\000\000\010\000'; tail -c +2 "$archive"; } >"$seeds/$n-archive"
        n=$((n + 1))
        { printf '\000\040\000\030\000'; tail -c +2 "$archive"; } >"$seeds/$n-archive-walked"
        n=$((n + 1))
        { printf '\005\000\000\010\000'; tail -c +2 "$archive"; } >"$seeds/$n-archive-json"
      done
      for control in '\000\200\000\200\000' '\000\004\000\200\000' '\000\001\000\040\000' \
        '\001\001\000\100\000' '\000\000\000\140\000' '\007\000\000\040\000'; do
        n=$((n + 1))
        { printf "$control"; cat "$disks/game.d88"; } >"$seeds/$n-game"
      done
      ;;
  esac
}

options_of() {
  case $1 in
    fuzz_d88) echo "-dict=$PWD/fuzz/d88.dict -max_len=131072" ;;
    fuzz_dat) echo "-dict=$PWD/fuzz/dat.dict -max_len=8192" ;;
    fuzz_archive) echo "-dict=$PWD/fuzz/archive.dict -max_len=65536" ;;
    fuzz_front) echo "-dict=$PWD/fuzz/d88.dict -max_len=131072" ;;
    fuzz_stream) echo "-max_len=131072" ;;
    fuzz_run) echo "-dict=$PWD/fuzz/d88.dict -max_len=131072" ;;
    *) echo "" ;;
  esac
}

summary=()
for target in "${targets[@]}"; do
  work=$build/runs/$target
  mkdir -p "$work/corpus" "$work/artifacts"
  make_seeds "$target" "$work/seeds"
  read -r -a extra <<<"$(options_of "$target")"
  echo "== $target: ${seconds} s or $runs runs on $workers worker(s); log in $work/fuzz.log"
  parallel=()
  [ "$workers" -gt 1 ] && parallel=(-jobs="$workers" -workers="$workers")
  status=0
  rm -f "$work"/fuzz-*.log
  started=$(date +%s%N)
  # close_fd_mask=3 silences the tool's own output; libFuzzer's report goes to the log.
  (cd "$work" &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:abort_on_error=1 \
    "$build/fuzz/$target" "$work/corpus" "$work/seeds" "${extra[@]}" -max_total_time="$seconds" \
      -runs="$runs" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 -artifact_prefix="$work/artifacts/" \
      -print_final_stats=1 "${parallel[@]}") 2>"$work/fuzz.log" || status=$?
  elapsed=$(($(date +%s%N) - started))
  logs=("$work/fuzz.log")
  [ "$workers" -gt 1 ] && logs=("$work"/fuzz-*.log)
  total=0
  rates=()
  for log in "${logs[@]}"; do
    units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    total=$((total + ${units:-0}))
    # libFuzzer's own average counts whole seconds only: 0 for runs done within one.
    rates+=("$(awk -v units="${units:-0}" -v ns="$elapsed" 'BEGIN { printf "%.0f", (ns > 0 ? units * 1e9 / ns : 0) }')")
  done
  rm -rf "$work"/scratch-*
  findings=$(find "$work/artifacts" -type f | wc -l)
  seconds_taken=$(awk -v ns="$elapsed" 'BEGIN { printf "%.1f", ns / 1e9 }')
  line="$target: $total runs in $seconds_taken s, runs/s per worker ${rates[*]}, corpus $(find "$work/corpus" -type f | wc -l) inputs, $findings finding(s)"
  echo "$line"
  summary+=("$line")
  if [ "$status" -ne 0 ] || grep -qE '^==[0-9]+==ERROR|SUMMARY: |deadly signal|Test unit written' "${logs[@]}"; then
    tail -n 60 "${logs[@]}"
    echo "$target failed (status $status); the input is in $work/artifacts/"
    exit 1
  fi
done
echo "== Summary"
printf '%s\n' "${summary[@]}"

[ "$coverage" = 1 ] || exit 0
profdata=$(command -v llvm-profdata || true)
cov=$(command -v llvm-cov || true)
if [ -z "$profdata" ] || [ -z "$cov" ]; then
  echo "== Coverage skipped: llvm-profdata or llvm-cov is missing (they come with clang)"
  exit 0
fi
cmake --preset fuzz-coverage >/dev/null
cmake --build --preset fuzz-coverage -j "$jobs"
covbuild=$PWD/build/fuzz-coverage
rm -rf "$covbuild/profiles"
mkdir -p "$covbuild/profiles"
objects=()
for target in "${targets[@]}"; do
  work=$build/runs/$target
  # Every input of the corpus and the seeds, run once each.
  (cd "$work" && LLVM_PROFILE_FILE="$covbuild/profiles/$target-%p.profraw" \
    "$covbuild/fuzz/$target" -runs=0 -close_fd_mask=3 -rss_limit_mb=4096 "$work/corpus" "$work/seeds" \
    >/dev/null 2>"$covbuild/profiles/$target.log") || echo "$target: replay failed, see $covbuild/profiles/$target.log"
  rm -rf "$work"/scratch-*
  objects+=(-object "$covbuild/fuzz/$target")
done
"$profdata" merge -sparse "$covbuild"/profiles/*.profraw -o "$covbuild/fuzz.profdata"
echo "== Lines of each source file reached by the corpora (llvm-cov)"
"$cov" report "${objects[@]:1}" -instr-profile="$covbuild/fuzz.profdata" \
  -ignore-filename-regex='/(fuzz|support|tests|build)/|^/usr/' "$PWD/src"
