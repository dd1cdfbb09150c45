#!/bin/sh
# The Windows build under wine, started as Explorer starts it and as a shell does. A process
# started from a terminal (script gives one) with no handle redirected is the only one on its
# console, as after a double-click or a drop on the exe: it cuts into a folder beside the disk
# image, says where, and waits for Enter before its window would close. Started through cmd, it
# shares its console, and with a handle redirected it is a script's: then it neither waits nor
# changes the folder. Several disks dropped at once are each cut beside themselves, each with a
# closing line, and the window waits once; a damaged disk's closing line says what was not
# written whole. A double-click shows a short text, then cuts each disk typed or dropped into
# the window, line by line, until an empty line. Usage: wine_explorer_start.sh WINE TOOL.exe
# MAKE_SAMPLE_DISK.exe
set -u
[ -n "${TRACE:-}" ] && set -x
wine=$1 tool=$2 make_disk=$3
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
"$wine" "$make_disk" game.d88 >/dev/null || { echo "cannot make the disk"; exit 1; }
fail() { echo "$1"; echo "--- output:"; cat out 2>/dev/null; exit 1; }
# The output as the terminal got it, without its line ends' CR and the console's escapes.
esc=$(printf '\033') bel=$(printf '\007')
shown() { tr -d '\r' <out | sed "s/$esc][^$bel]*$bel//g; s/$esc\[[0-9;?]*[A-Za-z]//g"; }
# The window's title, as the console sets it on the terminal.
titled() { grep -q "$esc]0;d88music" out; }
# The same as one line: the terminal wraps long lines, and lines that name paths are long.
flat() { shown | tr -d '\n'; }
case ${LC_ALL:-${LANG:-}} in
  ja_JP*)
    enter_line='Enter キーを押すとこのウィンドウを閉じます。'
    written='13 個のファイルを game\\ に書き出しました'
    no_disk_image='\\notes\.txt: D88 ディスクイメージではないため、何も書き出しませんでした'
    cannot_hold='locked\\game: .*game\.d88 の保存先フォルダーを作成できません: .'
    no_folder='\\game\.d88: フォルダー Z:[^ ]*\\game を作成できないため、何も書き出しませんでした'
    damaged='\\damaged\.d88: 完全なファイル 11 個と 0 で埋めたファイル 1 個を書き出し、1 個は書き出せませんでした (保存先: damaged\\)'
    summary='ディスクイメージ 2 個: すべて取り出せました'
    others='ディスクイメージではないファイル 1 個は読み込みませんでした'
    name_is_file='\\blocked\.d88: blocked という名前のファイルが既にあるため、blocked-2\\ に書き出します'
    replaced='\\game\.d88: フォルダー game\\ が既にあったため、中の同じ名前のファイル 13 個を上書きしました'
    zip_heading='games\.zip (圧縮ファイル) の中のディスクイメージ:'
    member_line='^  member\.d88: 13 個のファイルを member\\ に書き出しました'
    folder_heading='shelf (フォルダー) の中のディスクイメージ:'
    ask_line='ディスクイメージをここにドロップして Enter キーを押してください'
    intro_word='d88music は、D88 ディスクイメージ'
    intro_drop='エクスプローラーでディスクイメージ'
    cannot_open='\\missing\.d88: ファイルを開けないため、何も書き出しませんでした'
    zip_cannot_open='\\gone\.zip: ファイルを開けないため、何も書き出しませんでした'
    nothing_written='\\blank\.d88: どのファイルも読み込めないか書き出せなかったため、何も書き出しませんでした'
    sub_written='sub\\game\.d88: 13 個のファイルを game\\ に書き出しました'
    ;;
  *)
    enter_line='Press Enter to close this window.'
    written='13 files written into game\\'
    no_disk_image='\\notes\.txt: nothing written: it is not a D88 disk image'
    cannot_hold='locked\\game: cannot hold the files of .*game\.d88: .'
    no_folder='\\game\.d88: nothing written: its folder Z:[^ ]*\\game cannot be made'
    damaged='\\damaged\.d88: 11 files written complete, 1 written padded with zeros, 1 not written, into damaged\\'
    summary='2 disk images: every file cut complete'
    others='1 other file, not a disk image, left alone'
    name_is_file='\\blocked\.d88: a file named blocked is in the way, so the files go into blocked-2\\'
    replaced='\\game\.d88: game\\ was there already: 13 files of the same name in it replaced'
    zip_heading='games\.zip: the disk images in this archive:'
    member_line='^  member\.d88: 13 files written into member\\'
    folder_heading='shelf: the disk images in this folder:'
    ask_line='Drop disk images here and press Enter (Enter alone closes the window):'
    intro_word='d88music takes the music out of the game disk'
    intro_drop='Drop one or more disk images (or zip, gzip or LZH archives of them, or folders'
    cannot_open='\\missing\.d88: nothing written: it cannot be opened'
    zip_cannot_open='\\gone\.zip: nothing written: it cannot be opened'
    nothing_written='\\blank\.d88: nothing written: no file could be read or written whole'
    sub_written='sub\\game\.d88: 13 files written into game\\'
    ;;
esac
# The rows the output takes in a window of 80 columns, up to the line that asks for Enter, a
# wide character taking two columns.
rows_to_enter() {
  shown | python3 -c '
import sys, unicodedata
rows = 0
for line in sys.stdin.buffer.read().decode("utf-8", "replace").split("\n"):
    width = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)
    rows += max(1, (width + 79) // 80)
    if sys.argv[1] in line:
        break
print(rows)' "$enter_line"
}

# Runs COMMAND on a terminal of its own, waits for the line that asks for Enter, checks that
# the tool still waits a second later, then presses Enter: it must end with status STATUS
# (the third argument, 0 when not given).
run_alone() {
  rm -f keys
  mkfifo keys
  script -qec "$1" /dev/null <keys >out 2>&1 &
  pid=$!
  exec 3>keys
  waited=0
  while ! shown | grep -qF "$enter_line"; do
    kill -0 "$pid" 2>/dev/null || fail "$2: ended without the line that asks for Enter"
    waited=$((waited + 1))
    [ "$waited" -lt 600 ] || fail "$2: no line asking for Enter after 60 s"
    sleep 0.1
  done
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "$2: did not wait for Enter"
  printf '\r' >&3
  wait "$pid"
  status=$?
  [ "$status" -eq "${3:-0}" ] || fail "$2: status $status after Enter, not ${3:-0}"
  exec 3>&-
}

# Alone, given the disk image as Explorer gives it (a full path): the folder beside it.
here="Z:$(echo "$dir" | tr / '\\\\')"
run_alone "\"$wine\" \"$tool\" '$here\\game.d88'" "a drop"
flat | grep -q "\\\\game\\.d88: $written" || fail "no closing line saying where the files went"
[ -s game/DRIVER ] && [ -s game/MUS11 ] || fail "the files are not in the folder beside the disk"
[ ! -e DRIVER ] || fail "a file was cut into the current folder"
titled || fail "a drop: the window's title does not name the tool"
# One line for the disk that went well, then the one that asks for Enter.
[ "$(shown | grep -c .)" -eq 2 ] || fail "a drop: more than one line for a disk that went well"
# Dropped again: the files replace those of the first cut, and the window says so.
run_alone "\"$wine\" \"$tool\" '$here\\game.d88'" "a drop again"
flat | grep -q "$replaced" || fail "again: no note that the files replace the earlier ones"

# Several dropped at once: a game disk, a file too short to be a disk image, and a game disk
# where a file holds its folder's name, which takes the next one. Each gets its line; no folder
# for the file, which fails the run.
rm -rf game
printf 'not a disk\n' >notes.txt
cp game.d88 blocked.d88
printf 'x' >blocked
run_alone "\"$wine\" \"$tool\" '$here\\game.d88' '$here\\notes.txt' '$here\\blocked.d88'" \
  "a drop of three" 1
[ -s game/MUS11 ] || fail "three: the game disk was not cut beside it"
[ ! -e notes ] || fail "three: a folder was made for the file that is no disk image"
[ "$(cat blocked)" = x ] || fail "three: the file in the folder's place was touched"
[ -s blocked-2/MUS11 ] || fail "three: the disk whose name a file holds was not cut into blocked-2"
flat | grep -q "$name_is_file" || fail "three: no note on why the files go to blocked-2"
flat | grep -q "$no_disk_image" ||
  fail "three: no closing line for the file that is no disk image"
[ "$(shown | grep -c 'Enter')" -eq 1 ] || fail "three: asked for Enter more than once"
flat | grep -qF "$summary" || fail "three: no closing line for the whole run"
shown | grep -qF "$others" || fail "three: the file that is no disk image is not counted apart"
# The cutting lines are folded into the closing lines: the errors stay in view.
! shown | grep -q '^cutting' || fail "three: cutting lines in a window of its own"
rm -rf notes.txt blocked.d88 blocked blocked-2 game

# A zip and a folder dropped (where the host has zip): the zip's disk is cut beside the zip,
# into a folder after its member; the folder's disk beside its own file, deep in the folder.
if command -v zip >/dev/null 2>&1; then
  cp game.d88 member.d88 && zip -q games.zip member.d88 && rm member.d88
  mkdir -p shelf/a && cp game.d88 shelf/a/inner.d88
  run_alone "\"$wine\" \"$tool\" '$here\\games.zip' '$here\\shelf'" "a drop of a zip and a folder"
  [ -s member/MUS11 ] || fail "zip: its disk was not cut beside it, after its member"
  [ -s shelf/a/inner/MUS11 ] || fail "folder: its disk was not cut beside its file"
  shown | grep -q "$zip_heading" || fail "zip: no heading naming the archive"
  shown | grep -q "$member_line" || fail "zip: its disk's line does not stand under the heading"
  shown | grep -q "$folder_heading" || fail "folder: no heading naming the folder"
  [ "$(shown | grep -n "$zip_heading" | cut -d: -f1)" -lt "$(shown | grep -n "$member_line" | cut -d: -f1)" ] ||
    fail "zip: the heading comes after its disk's line"
  shown | tail -n 3 | grep -qF "$summary" || fail "zip and folder: the run's closing line is not the last"
  [ ! -e games ] || fail "zip: a folder was made after the archive"
  rm -rf games.zip member shelf
fi

# Four disks dropped from deep in a Japanese user's folders: their lines and the closing ones
# fit a window of 25 rows, with the first still in view.
long="ダウンロード/レトロゲーム集/お気に入りのゲーム音楽"
mkdir -p "$long"
drop=""
for n in 1 2 3 4; do
  cp game.d88 "$long/ゲーム (Disk $n).d88"
  drop="$drop '$here\\$(echo "$long" | tr / '\\\\')\\ゲーム (Disk $n).d88'"
done
run_alone "\"$wine\" \"$tool\"$drop" "a drop of four disks with long paths"
[ -s "$long/ゲーム (Disk 4)/MUS11" ] || fail "four: the last disk was not cut"
rows=$(rows_to_enter)
[ "$rows" -le 25 ] || fail "four: the window takes $rows rows: its first line scrolls out"
shown | head -n 1 | grep -q 'ゲーム (Disk 1)\.d88' || fail "four: the first line is not the first disk's"
rm -rf ダウンロード

# Dropped: a file that is gone, a zip that is gone, a game disk in a folder below, and a game
# disk of which no file can be read (the first sector of each is missing). The disk below is
# cut beside itself; every other one ends with the line saying why nothing was written.
mkdir sub && cp game.d88 sub/game.d88
cp game.d88 blank.d88
for first in 889 769 577 609 625 641 657 673 689 705 737 753 801; do
  printf '\200' | dd of=blank.d88 bs=1 seek=$((0x2B0 + (first - 1) * 272 + 2)) conv=notrunc status=none
done
run_alone "\"$wine\" \"$tool\" '$here\\missing.d88' '$here\\gone.zip' '$here\\sub\\game.d88' '$here\\blank.d88'" \
  "a drop of what is gone, a disk below and a blank one" 1
flat | grep -q "$sub_written" || fail "below: no line saying its files went beside it"
[ -s sub/game/MUS11 ] || fail "below: the disk was not cut beside itself"
[ ! -e game ] && [ ! -e blank ] || fail "below: a folder made where nothing was written"
flat | grep -q "$cannot_open" || fail "gone: no closing line for the missing disk"
flat | grep -q "$zip_cannot_open" || fail "gone: no closing line for the missing zip"
flat | grep -q "$nothing_written" || fail "blank: no closing line saying no file was written"
rm -rf sub blank.d88

# A folder in which no folder can be made (root makes folders anywhere): the disk's failure
# names it, and its closing line says nothing was written.
if [ "$(id -u)" -ne 0 ]; then
  mkdir locked && cp game.d88 locked/game.d88 && chmod a-w locked
  run_alone "\"$wine\" \"$tool\" '$here\\locked\\game.d88'" "a drop into a locked folder" 1
  chmod u+w locked
  flat | grep -q "$cannot_hold" || fail "locked: no reason the folder cannot be made"
  flat | grep -q "$no_folder" || fail "locked: no closing line for the disk whose folder cannot be made"
  rm -rf locked
fi

# A damaged disk: MUS03's last sector and MUS08's first are missing. Its closing line says what
# became of every file, and the status says something went wrong.
cp game.d88 damaged.d88
# Sector K of the full 2D image (16 per track, R1 first): its header's R byte, made one the
# run never asks for.
damage() {
  printf '\200' | dd of=damaged.d88 bs=1 seek=$((0x2B0 + $1 * 272 + 2)) conv=notrunc status=none
}
damage $((44 * 16 + 0))
damage $((39 * 16 + 11))
run_alone "\"$wine\" \"$tool\" '$here\\damaged.d88'" "a damaged disk" 1
flat | grep -q "$damaged" || fail "damaged: no closing line saying what was not written whole"
shown | grep -q 'MUS08' || fail "damaged: no error for the file not written"
[ -s damaged/MUS03 ] && [ ! -e damaged/MUS08 ] || fail "damaged: not cut as the closing line says"
rm -rf damaged damaged.d88

# A double-click: a short text, then the window takes disks line by line. Given here: a path
# as typed, then two dropped at once (Explorer quotes the one with spaces), then an empty line.
rm -rf game
mkdir 'my disks'
cp game.d88 'my disks/other disk.d88'
cp game.d88 third.d88
rm -f keys
mkfifo keys
script -qec "\"$wine\" \"$tool\"" /dev/null <keys >out 2>&1 &
pid=$!
exec 3>keys
# Waits until the window has asked for disks N times.
asked() {
  waited=0
  while [ "$(shown | grep -cF "$ask_line")" -lt "$1" ]; do
    kill -0 "$pid" 2>/dev/null || fail "double-click: ended before asking for disks ($1)"
    waited=$((waited + 1))
    [ "$waited" -lt 600 ] || fail "double-click: not asked for disks ($1) after 60 s"
    sleep 0.1
  done
}
asked 1
# The text up to the question fits a window of 25 rows with the line typed: no line wider than
# the console, at most 24 rows.
shown | awk -v ask="$ask_line" '{ print } index($0, ask) { exit }' >intro
[ "$(wc -l <intro)" -le 24 ] || fail "double-click: the text takes $(wc -l <intro) rows"
[ "$(wc -L <intro)" -le 79 ] || fail "double-click: a line of $(wc -L <intro) columns"
grep -qF "$intro_word" intro || fail "double-click: no text on what the tool does"
grep -q 'd88music\.exe' intro || fail "double-click: the text does not say to drop disks on the exe"
flat_intro=$(tr -d '\n' <intro)
case $flat_intro in
  *"$intro_drop"*) ;;
  *) fail "double-click: the paragraph on dropping disk images is missing" ;;
esac
printf '%s\r' "$here\\game.d88" >&3
asked 2
printf '"%s" %s\r' "$here\\my disks\\other disk.d88" "$here\\third.d88" >&3
asked 3
printf '\r' >&3
waited=0
while kill -0 "$pid" 2>/dev/null; do
  waited=$((waited + 1))
  [ "$waited" -lt 600 ] || fail "double-click: still open 60 s after the empty line"
  sleep 0.1
done
wait "$pid"
status=$?
exec 3>&-
[ "$status" -eq 0 ] || fail "double-click: status $status"
[ -s game/MUS11 ] || fail "double-click: the typed path was not cut beside its disk"
[ -s 'my disks/other disk/MUS11' ] || fail "double-click: the quoted path was not cut beside its disk"
[ -s third/MUS11 ] || fail "double-click: the second path on a line was not cut"
[ "$(flat | grep -o "$written" | wc -l)" -ge 1 ] || fail "double-click: no closing line"
! shown | grep -qF "$enter_line" || fail "double-click: asked for Enter after the empty line"
rm -rf game third third.d88 'my disks'

# A disk name whose bytes start no Shift_JIS character (0x80, which code page 932 would take
# for U+0080, among them) is U+FFFD for each byte in the JSON, as on every system.
cp game.d88 names.d88
printf '\200A\240\375\000' | dd of=names.d88 bs=1 conv=notrunc status=none
"$wine" "$tool" --json names.d88 >names.json 2>/dev/null
fffd=$(printf '\357\277\275')
grep -qF "\"name\":\"${fffd}A${fffd}${fffd}\",\"nameBytes\":\"8041a0fd\"" names.json ||
  fail "json: the name's bytes that start no character are not U+FFFD: $(cat names.json)"
rm -f names.d88 names.json

# "/?" from Command Prompt: what a dropper needs within one screen, the full help for scripts
# behind --help, and neither speaks of signals, which Windows has none of.
"$wine" "$tool" '/?' 2>&1 | tr -d '\r' >help
[ "$(wc -l <help)" -le 24 ] || fail "/?: the help takes $(wc -l <help) rows"
[ "$(wc -L <help)" -le 79 ] || fail "/?: a line of $(wc -L <help) columns"
grep -q -- '--help' help || fail "/?: no word of --help"
"$wine" "$tool" --help 2>&1 | tr -d '\r' >help
[ "$(wc -L <help)" -le 79 ] || fail "--help: a line of $(wc -L <help) columns"
grep -q -- '--fixdat' help || fail "--help: not the full option list"
! grep -qi 'signal\|シグナル' help || fail "--help: speaks of signals on Windows"
grep -q '0xC000013A' help || fail "--help: no status for Ctrl-C"
rm -f help

# Shared with cmd, or with a handle redirected: no wait, the current folder.
rm -rf game
for how in "\"$wine\" cmd /c \"$tool\" game.d88" "\"$wine\" \"$tool\" game.d88 >log"; do
  rm -f DRIVER MUS*
  timeout 60 script -qec "$how" /dev/null </dev/null >out 2>&1 || fail "$how: status $?"
  ! shown | grep -qF "$enter_line" || fail "$how: asked for Enter"
  [ -s DRIVER ] && [ -s MUS11 ] && [ ! -e game ] || fail "$how: not cut into the current folder"
done
exit 0
