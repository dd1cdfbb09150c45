#!/bin/sh
# The Windows build under wine: a write the system refuses (here a file size limit, which wine
# passes on as a device error) is reported in the system's own words, as FormatMessageW gives
# them, never in the C runtime's English; the files that fit are still cut and no temporary is
# left. Usage: wine_write_failure.sh WINE TOOL.exe MAKE_SAMPLE_DISK.exe
set -u
wine=$1 tool=$2 make_disk=$3
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
"$wine" "$make_disk" game.d88 >/dev/null || { echo "cannot make the disk with $wine $make_disk"; exit 1; }
# The wine server outlives this run without the limit, so it can still save its files.
wineserver -p 5 2>/dev/null
(trap '' XFSZ; ulimit -f 8; "$wine" "$tool" game.d88 >out 2>err)
status=$?
fail() { echo "$1"; echo "--- stderr:"; cat err; exit 1; }
[ "$status" -eq 1 ] || fail "status $status, not 1"
# A Japanese Windows writes redirected messages in its code page, 932.
case ${LC_ALL:-${LANG:-}} in
  ja_JP*) cannot_write='書き込めません: '; iconv -f CP932 -t UTF-8 <err >err.utf8 || cp err err.utf8 ;;
  *) cannot_write='cannot write: '; cp err err.utf8 ;;
esac
line=$(grep -a "^d88music: DRIVER: $cannot_write" err.utf8) || fail "no write failure for DRIVER"
reason=${line#"d88music: DRIVER: $cannot_write"}
[ -n "$reason" ] || fail "no reason"
case $reason in
  "File too large" | "No space left on device" | "Invalid argument" | "Input/output error")
    fail "the C runtime's text, not the system's: $reason" ;;
esac
# Under code page 932 the system speaks Japanese.
case ${LANG:-} in
  ja_JP*) printf '%s' "$reason" | LC_ALL=C grep -q '[^ -~]' || fail "not the system's Japanese: $reason" ;;
esac
[ -s MUS11 ] || fail "the files that fit were not cut"
[ -z "$(ls -A | grep '^\.')" ] || fail "a temporary file was left: $(ls -A)"

exit 0
