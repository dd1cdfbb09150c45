// The catalog's wordings, the listing's fixed English, and the one choice of language for the
// run.
#include "text/catalog.h"

#include <cstddef>

#include "platform/platform.h"

namespace d88music {

namespace {

// In the order of Say, each row with its key. The Japanese reads as Japanese software text does, in
// the polite style, with the terms a PC user in Japan knows (ディスクイメージ, フォルダー,
// セクター, トラック).
constexpr CatalogEntry kEntries[] = {
    {Say::kCannotOpenFile, nullptr, u8"ファイルをオープンできません.\n"},
    {Say::kRecognised, nullptr, u8"Game Disk を認識しました. \n"},
    {Say::kCutting, nullptr, "cutting ... %s\n"},
    {Say::kHelpUsage, "Usage: %s [OPTION]... DISK...\n",
     u8"使い方: %s [オプション]... ディスクイメージ...\n"},
    {Say::kHelp,
     "Cut the music driver DRIVER and the music files MUS00, MUS01, ... out of the\n"
     "game disk in each D88 disk image file DISK, into the current folder. With\n"
     "several disks, each disk's files go into a folder of its own there, named\n"
     "after the disk's file name without its extension, made when its first file\n"
     "is written. Options may stand anywhere among the disks; -- ends them.\n"
     "\n"
     "  -d, --directory=DIR  write the files (or the disks' folders) into the folder\n"
     "                       DIR, made with its parents when it is missing\n"
     "  -l, --list           write no file; list each disk's images and, for each\n"
     "                       game disk, the files a cut would write and whether\n"
     "                       each is complete, with their CRC-32s, and end each\n"
     "                       disk with its verdict\n"
     "  -q, --quiet          with -l, list only the verdicts of the disks that are\n"
     "                       not good dumps, then the totals\n"
     "  -v, --verbose        with -l, name every marked sector on a line of its own\n"
     "      --json           the listing as one JSON document\n"
     "      --json-lines     the listing as JSON Lines: a line for each disk, then\n"
     "                       the totals\n"
     "      --dat=FILE       list, and hold every disk and image against the\n"
     "                       software list or DAT file FILE (as many as given)\n"
     "      --missing        with --dat, after the totals, list each entry of the\n"
     "                       lists that no disk matched\n"
     "      --fixdat=FILE    with --dat, write the entries no disk matched to FILE\n"
     "                       as a Logiqx XML DAT, for a DAT manager\n"
     "  -h, --help           show this help and exit\n"
     "  -V, --version        show the version and exit\n"
     "\n"
     "With - as DISK, the disk image is read from standard input (once at most).\n"
     "\n"
     "A DISK that is a zip, gzip or LZH archive stands for every disk image in it,\n"
     "each named ARCHIVE/MEMBER; a DISK that is a folder stands for every file\n"
     "beneath it, walked in name order, symbolic links not followed, and a cut\n"
     "mirrors its folders. The other files in them are counted and left alone.\n"
     "7z, RAR, bzip2 and xz files are not read: unpack them first.\n"
     "\n"
     "A listing's verdicts: good dump (a game disk, every file complete, no marked\n"
     "sector, no image cut short); not a good dump, with each reason; no game disk;\n"
     "no disk image; not read, with the reason.\n"
     "\n"
     "Exit status:\n"
     "  0: every disk was read and every file cut complete and written, also when a\n"
     "  disk holds no game disk; sectors the dump marks are written as it holds them\n"
     "  and leave the status 0. With -l, --json or --json-lines: every disk was read\n"
     "  whole and is a disk image, at least one game disk was found, every game disk\n"
     "  is a good dump, and every disk without it is whole; with --dat instead:\n"
     "  every disk was read and matched an entry of good status in the lists, game\n"
     "  disk or not. -h and -V.\n"
     "  1: a usage problem, a bad -d folder, a disk that cannot be opened, buffered,\n"
     "  read or recognised as a disk image (an empty file or one shorter than a\n"
     "  header among them), or whose own folder cannot be made; a file that is\n"
     "  incomplete or not written; with a listing, a disk that was not read or is no\n"
     "  disk image, a game disk that is no good dump (a file of more than 64 images\n"
     "  is none: the images past the 64th are not read), a disk without the game that\n"
     "  is cut short or holds bytes after its images that are not all zeros or images\n"
     "  past the 64th, or no game disk at all; with --dat instead, a disk that\n"
     "  matches no entry of good status; with --fixdat, a fixdat that cannot be\n"
     "  written.\n",
     u8"指定した D88 ディスクイメージごとに、ゲームディスクから音楽ドライバー DRIVER と\n"
     u8"音楽ファイル MUS00～MUS11 を取り出し、現在のフォルダーに保存します。複数の\n"
     u8"ディスクイメージを指定すると、それぞれのファイルは拡張子を除いた名前の\n"
     u8"フォルダーに保存します (最初のファイルを書き出すときに作成します)。オプションは\n"
     u8"ディスクイメージの前後どこにでも指定できます。-- より後はすべてディスク\n"
     u8"イメージです。\n"
     u8"\n"
     u8"  -d, --directory=フォルダー\n"
     u8"                       ファイル (またはディスクごとのフォルダー) をこの\n"
     u8"                       フォルダーに保存します。フォルダーがないときは\n"
     u8"                       その親フォルダーとともに作成します\n"
     u8"  -l, --list           ファイルを書き出さず、各ディスクのイメージと、ゲーム\n"
     u8"                       ディスクから取り出すファイル、それぞれが完全かどうかを\n"
     u8"                       CRC-32 とともに一覧表示し、ディスクごとに判定を示します\n"
     u8"  -q, --quiet          -l と一緒に使うと、正常なダンプでないディスクの判定と\n"
     u8"                       合計だけを表示します\n"
     u8"  -v, --verbose        -l と一緒に使うと、エラーが記録されたセクターを 1 行\n"
     u8"                       ずつ示します\n"
     u8"      --json           一覧を 1 つの JSON 文書で出力します\n"
     u8"      --json-lines     一覧を JSON Lines で出力します (ディスクごとに 1 行、\n"
     u8"                       最後に合計)\n"
     u8"      --dat=ファイル   一覧を表示し、各ディスクとイメージをソフトウェアリストや\n"
     u8"                       DAT ファイルと照合します (複数指定できます)\n"
     u8"      --missing        --dat と一緒に使うと、合計の後に、どのディスクとも\n"
     u8"                       一致しなかったリストの項目を示します\n"
     u8"      --fixdat=ファイル\n"
     u8"                       --dat と一緒に使うと、どのディスクとも一致しなかった\n"
     u8"                       項目を Logiqx XML DAT としてこのファイルに書き出します\n"
     u8"  -h, --help           このヘルプを表示して終了します\n"
     u8"  -V, --version        バージョンを表示して終了します\n"
     u8"\n"
     u8"ディスクイメージに - を指定すると標準入力から読み込みます (1 回まで)。\n"
     u8"\n"
     u8"zip、gzip、LZH のアーカイブを指定すると、中のディスクイメージをすべて読み込み\n"
     u8"ます (アーカイブ/メンバーの名前で示します)。フォルダーを指定すると、その下の\n"
     u8"ファイルをすべて名前順に読み込みます (シンボリックリンクはたどりません)。切り\n"
     u8"出しでは出力先にフォルダーの構成をそのまま作ります。ほかのファイルは無視します\n"
     u8"(数だけ表示します)。7z、RAR、bzip2、xz は読めないため、先に解凍してください。\n"
     u8"\n"
     u8"一覧の判定: 正常なダンプ (ゲームディスクで、どのファイルも完全、エラーが記録\n"
     u8"されたセクターも途中で切れたイメージもない)、正常なダンプではない (理由つき)、\n"
     u8"ゲームディスクがない、ディスクイメージではない、読み込めない (理由つき)。\n"
     u8"\n"
     u8"終了ステータス:\n"
     u8"  0: すべてのディスクを読み込み、すべてのファイルを完全に書き出せたとき\n"
     u8"  (ゲームディスクのないディスクがあっても同じです。エラーが記録されたセクター\n"
     u8"  は記録されたデータのまま書き出し、ステータスは 0 のままです)。-l、--json、\n"
     u8"  --json-lines では、すべてのディスクを最後まで読み込めてディスクイメージで\n"
     u8"  あり、ゲームディスクが 1 つ以上あり、どのゲームディスクも正常なダンプで、\n"
     u8"  ゲームディスクでないディスクもどこも欠けていないとき。--dat では、どの\n"
     u8"  ディスクも読み込めて、リストの正常な項目と一致したとき (ゲームディスクで\n"
     u8"  なくても同じです)。-h、-V を指定したとき。\n"
     u8"  1: 使い方に誤りがあるとき、-d のフォルダーを使えないとき、開けない・一時保存\n"
     u8"  できない・読み込めない・ディスクイメージではない (空のファイルやヘッダーより\n"
     u8"  短いファイルも含みます) ディスクがあるとき、ディスクのフォルダーを作成でき\n"
     u8"  ないとき、不完全なファイルや書き出せなかったファイルがあるとき。一覧では、\n"
     u8"  読み込めないディスクやディスクイメージではないディスク、正常なダンプでは\n"
     u8"  ないゲームディスク (イメージが 64 個を超えるファイルは、65 個目から先を読み\n"
     u8"  込まないため正常なダンプではありません)、途中で切れている・イメージの後に\n"
     u8"  ゼロ以外のバイトがある・イメージが 64 個を超える、ゲームディスクでない\n"
     u8"  ディスクがあるとき、またはゲームディスクが 1 つもないとき。--dat では、\n"
     u8"  リストの正常な項目と一致しないディスクがあるとき。--fixdat のファイルを\n"
     u8"  書き出せないとき。\n"},
    {Say::kHelpSignals,
     "  128 + N: ended by signal N; on Windows, Ctrl-C or Ctrl-Break ends it with\n"
     "  0xC000013A.\n",
     u8"  128 + N: シグナル N で終了したとき (Linux など)。Windows では、Ctrl-C または\n"
     u8"  Ctrl-Break で終了したときに 0xC000013A になります。\n"},
    {Say::kHelpInterrupted, "  0xC000013A: ended by Ctrl-C or Ctrl-Break.\n",
     u8"  0xC000013A: Ctrl-C または Ctrl-Break で終了したとき。\n"},
    {Say::kHelpShort,
     "\n"
     "Cuts the music driver DRIVER and the music files MUS00 .. MUS11 out of the game\n"
     "disk in each D88 disk image. Drop disk images (or zip, gzip or LZH archives of\n"
     "them, or folders of them) on d88music.exe in Explorer: the files of each go\n"
     "into a new folder beside it, named after it.\n"
     "\n"
     "  -d FOLDER      write the files into FOLDER, made when it is missing\n"
     "  -l             write no file; list what each disk holds and its verdict\n"
     "  --help         every option, for scripts (also in d88music.txt)\n"
     "  -V             show the version\n"
     "\n"
     "Exit status: 0 when every file was cut complete, 1 otherwise (see --help).\n"
     "The manual is README.txt in the folder of d88music.exe.\n",
     u8"\n"
     u8"D88 ディスクイメージのゲームディスクから、音楽ドライバー DRIVER と音楽ファイル\n"
     u8"MUS00～MUS11 を取り出します。エクスプローラーでディスクイメージ (zip・gzip・LZH\n"
     u8"の圧縮ファイルや、ディスクイメージを入れたフォルダーでもかまいません) を\n"
     u8"d88music.exe のアイコンにドラッグ＆ドロップすると、ディスクイメージと同じ場所に\n"
     u8"同じ名前のフォルダーを作成し、その中に保存します。\n"
     u8"\n"
     u8"  -d フォルダー  ファイルをこのフォルダーに保存します (ないときは作成します)\n"
     u8"  -l             ファイルを書き出さず、中身と判定を一覧表示します (英語)\n"
     u8"  --help         すべてのオプション (スクリプト向け。d88music-ja.txt にも説明)\n"
     u8"  -V             バージョンを表示します\n"
     u8"\n"
     u8"終了ステータス: すべて完全に取り出せたら 0、それ以外は 1 (詳しくは --help)。\n"
     u8"説明書は d88music.exe と同じフォルダーの README-ja.txt です。\n"},
    {Say::kHelpExplorer,
     "d88music takes the music out of the game disk in a D88 disk image (the format\n"
     "of Japanese retro-PC emulators): the music driver DRIVER and the music files\n"
     "MUS00, MUS01, ..., which a player of the game's music format plays.\n"
     "\n"
     "Drop one or more disk images (or zip, gzip or LZH archives of them, or folders\n"
     "of them) on d88music.exe in Explorer, or drop them into this window and press\n"
     "Enter. The files of each disk image go into a new folder beside it (or beside\n"
     "its archive), named after it (D:\\games\\game.d88 into D:\\games\\game\\).\n"
     "Each disk gets one line saying what was written; more only for what went wrong.\n"
     "\n"
     "For the options, run \"d88music /?\" in Command Prompt. The manual is README.txt\n"
     "in the folder of d88music.exe.\n"
     "\n",
     u8"d88music は、D88 ディスクイメージ (国産レトロ PC のエミュレーターで広く使われて\n"
     u8"いる形式) のゲームディスクから、音楽ドライバー DRIVER と音楽ファイル\n"
     u8"MUS00～MUS11 を取り出します。取り出したファイルは、このゲームの音楽形式に対応\n"
     u8"したプレーヤーで再生できます。\n"
     u8"\n"
     u8"エクスプローラーでディスクイメージ (zip・gzip・LZH の圧縮ファイルや、\n"
     u8"ディスクイメージを入れたフォルダーでもかまいません) を d88music.exe の\n"
     u8"アイコンにドラッグ＆ドロップするか、このウィンドウにドロップして Enter キーを\n"
     u8"押してください。ディスクイメージと同じ場所に同じ名前のフォルダーを作成し、\n"
     u8"その中に保存します (D:\\games\\game.d88 なら D:\\games\\game\\)。ディスクごとに\n"
     u8"結果を 1 行で示し、問題があったときはその内容も示します。\n"
     u8"\n"
     u8"オプションは、コマンド プロンプトで「d88music /?」を実行すると表示されます。\n"
     u8"説明書は d88music.exe と同じフォルダーの README-ja.txt です。\n"
     u8"\n"},
    {Say::kTryHelp, "Try 'd88music %s' for more information.\n",
     u8"詳しくは「d88music %s」を実行してください。\n"},
    {Say::kNoDisk, "d88music: no disk image given\n",
     u8"d88music: ディスクイメージが指定されていません\n"},
    {Say::kNeedsListing,
     "d88music: option '%s' words a listing: give it with -l, --json or --json-lines\n",
     u8"d88music: オプション「%s」は一覧を表示するときに使います。-l、--json または "
     u8"--json-lines と一緒に指定してください\n"},
    {Say::kStandardInputTwice, "d88music: standard input ('-') can be read only once\n",
     u8"d88music: 標準入力 (「-」) は 1 回しか指定できません\n"},
    {Say::kUnknownOption, "d88music: unknown option '%s'\n",
     u8"d88music: 「%s」は不明なオプションです\n"},
    {Say::kNeedsFile, "d88music: option '%s' needs a file\n",
     u8"d88music: オプション「%s」にはファイルを指定してください\n"},
    {Say::kNeedsFolder, "d88music: option '%s' needs a folder\n",
     u8"d88music: オプション「%s」にはフォルダーを指定してください\n"},
    {Say::kTakesNoValue, "d88music: option '%s' takes no value\n",
     u8"d88music: オプション「%s」には値を指定できません\n"},
    {Say::kNeedsLists,
     "d88music: option '%s' holds the disks against lists: give it with --dat FILE\n",
     u8"d88music: オプション「%s」はリストと照合するときに使います。--dat=ファイル と一緒に"
     u8"指定してください\n"},
    {Say::kAskForDisks, "Drop disk images here and press Enter (Enter alone closes the window):\n",
     u8"ディスクイメージをここにドロップして Enter キーを押してください\n"
     u8"(何も入力せずに Enter で終了):\n"},
    {Say::kDirectoryTooLong, "its path is too long for the files to be written",
     u8"パスが長すぎるため、ファイルを書き込めません"},
    {Say::kNotOutputFolder, "cannot be used as the output folder: %s",
     u8"出力先のフォルダーとして使えません: %s"},
    {Say::kWritingInto, "writing %s into %s\n", u8"%s の音楽を %s に書き出します\n"},
    {Say::kFolderCannotHold, "cannot hold the files of %s: %s",
     u8"%s の保存先フォルダーを作成できません: %s"},
    {Say::kTooManyFolders,
     "cannot hold the files of %s: every name tried leads to a folder an earlier disk took",
     u8"%s の保存先フォルダーを作成できません: どの名前も、先に読み込んだディスクのフォルダーと"
     u8"重なります"},
    {Say::kNoNameAfterFolder, "cannot hold the files of %s: its name is empty after its folder",
     u8"%s の保存先フォルダーを作成できません: フォルダーの後に名前がありません"},
    {Say::kFixDatNamesFolder, "names a folder, not a file",
     u8"ファイルではなくフォルダーを指しています"},
    {Say::kFixDatNoFolder, "its folder cannot be used: %s", u8"フォルダーを使えません: %s"},
    {Say::kStandardInput, "standard input", u8"標準入力"},
    {Say::kCannotBuffer, "cannot buffer the input in %s: %s",
     u8"入力を %s に一時保存できません: %s"},
    {Say::kCannotBufferAfter, "cannot buffer the input in %s after %lld byte: %s",
     u8"入力を %s に一時保存できません (%lld バイトまで保存しました): %s",
     "cannot buffer the input in %s after %lld bytes: %s"},
    {Say::kCannotRead, "cannot read: %s", u8"読み込めません: %s"},
    {Say::kTooCostly,
     "its sector records lie so far apart that reading them would cost more than %d times "
     "the file; the rest of it is not read",
     u8"セクターのデータが離れすぎていて、読み込むにはファイルの %d 倍を超える量を読む"
     u8"必要があるため、以降は読み込みません"},
    {Say::kChangedMidRun,
     "changed during the run: it is no longer what its folder listed; not read",
     u8"実行中に変更されたため、読み込みません "
     u8"(フォルダーを調べたときのファイルではなくなっています)"},
    {Say::kNotDiskImage, "is not a D88 disk image", u8"D88 ディスクイメージではありません"},
    {Say::kIsForeign, "is %s, not a D88 disk image", u8"%sで、D88 ディスクイメージではありません"},
    {Say::kUnpackCommand, "to cut from it without unpacking: %s%s%s",
     u8"解凍せずに取り出すには: %s%s%s"},
    {Say::kUnpackInExplorer,
     "to cut from it, extract it with an archiver, then drop the disk image on d88music.exe",
     u8"取り出すには、解凍ソフトで解凍してから、中のディスクイメージを "
     u8"d88music.exe にドロップしてください"},
    {Say::kNoDecoder, "d88music: cannot decode disk names: %s\n",
     u8"d88music: ディスク名を変換できません: %s\n"},
    {Say::kStandardOutput, "standard output", u8"標準出力"},
    {Say::kCannotWriteProgress, "cannot write the progress lines", u8"進行状況を書き出せません"},
    {Say::kCannotWriteListing, "cannot write the listing", u8"一覧を書き出せません"},
    {Say::kDamagedArchive, "damaged archive: %s", u8"圧縮ファイルが壊れています: %s"},
    {Say::kDamageLayout, "a header or its directory is cut short or wrong",
     u8"ヘッダーかディレクトリーが途中で切れているか、正しくありません"},
    {Say::kDamageSizes, "its sizes disagree with its data", u8"サイズがデータと合いません"},
    {Say::kDamageStream, "its packed data does not unpack", u8"圧縮データを解凍できません"},
    {Say::kDamageCrc, "its check value does not match its bytes",
     u8"チェック値がデータと一致しません"},
    {Say::kDamageCheckValues, "its two headers give two different check values",
     u8"2 つのヘッダーのチェック値が異なります"},
    {Say::kDamageOverlap, "its data lies over another member's, as no archiver writes it",
     u8"データがほかのメンバーのデータと重なっています (圧縮ソフトはこのように書き込みません)"},
    {Say::kEncryptedMember,
     "is encrypted (%s): extract it with its password, then give the disk image",
     u8"暗号化されています (%s)。解凍ソフトでパスワードを入力して解凍してから、"
     u8"ディスクイメージを指定してください"},
    {Say::kUnreadMethod, "is packed by the method %s, which d88music does not read",
     u8"d88music が対応していない圧縮方式 %s で圧縮されています"},
    {Say::kMemberTooLarge,
     "holds more than %lld bytes, past anything an image can reach; it is not read",
     u8"%lld バイトを超えていて、ディスクイメージとしては大きすぎるため読み込みません"},
    {Say::kPastArchiveBound,
     "would unpack past what its archive may give (%lld times the archive's size and %lld MiB "
     "more, all its members together); it is not read",
     u8"全メンバーの合計が、圧縮ファイルから取り出せる上限 (圧縮ファイルの大きさの %lld 倍と "
     u8"%lld MiB) を超えるため、読み込みません"},
    {Say::kArchiveHoldsNoDisk, "is %s holding no disk image (files in it: %d)",
     u8"%sで、ディスクイメージが入っていません (中のファイル: %d 個)"},
    {Say::kFolderHoldsNoDisk, "is a folder holding no disk image (files in it: %d)",
     u8"ディスクイメージが入っていないフォルダーです (中のファイル: %d 個)"},
    {Say::kDatAtLine, "line %llu: %s; no disk is read",
     u8"%llu 行目: %s。ディスクは読み込みません"},
    {Say::kDatCannotOpen, "cannot open: %s", u8"開けません: %s"},
    {Say::kDatCannotRead, "cannot read: %s", u8"読み込めません: %s"},
    {Say::kDatXml, "is no well-formed XML: %s", u8"XML として正しくありません: %s"},
    {Say::kDatXmlStalled, "cannot be read as XML: the system's XML reader goes no further%s",
     u8"XML として読み込めません: システムの XML リーダーがここから先へ進みません%s"},
    {Say::kDatNotADat, "is no software list or DAT file (its root element is <%s>)",
     u8"ソフトウェアリストでも DAT ファイルでもありません (ルート要素は <%s>)"},
    {Say::kDatUnclosedString, "a quoted string is not closed%s",
     u8"引用符で囲んだ文字列が閉じていません%s"},
    {Say::kDatUnclosedBlock, "a '(' is never closed%s", u8"「(」が閉じていません%s"},
    {Say::kDatStrayParenthesis, "a parenthesis stands where none belongs%s",
     u8"括弧の位置が正しくありません%s"},
    {Say::kDatMissingValue, "'%s' has no value", u8"「%s」に値がありません"},
    {Say::kDatBadSize, "malformed size '%s'", u8"サイズ「%s」が正しくありません"},
    {Say::kDatBadCrc32, "malformed CRC-32 '%s' (1 to 8 hexadecimal digits are needed)",
     u8"CRC-32「%s」が正しくありません (16 進数 1〜8 桁が必要です)"},
    {Say::kDatBadSha1, "malformed SHA-1 '%s' (40 hexadecimal digits are needed)",
     u8"SHA-1「%s」が正しくありません (16 進数 40 桁が必要です)"},
    {Say::kDatBadMd5, "malformed MD5 '%s' (32 hexadecimal digits are needed)",
     u8"MD5「%s」が正しくありません (16 進数 32 桁が必要です)"},
    {Say::kDatBadStatus, "unknown status '%s'", u8"状態「%s」は不明です"},
    {Say::kDatTooLarge, "the lists' names take more than 4 GiB%s",
     u8"リストの名前が 4 GiB を超えています%s"},
    {Say::kDatLeftOutAtLine, "line %llu: %s; the entry is left out",
     u8"%llu 行目: %s。このエントリは除いて読みます"},
    {Say::kDatNoEntries, "gives no entry: no disk can match it",
     u8"エントリがひとつもありません。どのディスクも一致しません"},
    {Say::kDatBadArchive, "is an archive that cannot be read whole%s",
     u8"圧縮ファイルを最後まで読み込めません%s"},
    {Say::kDatNoDatInArchive, "is an archive with no .dat or .xml file in it%s",
     u8"圧縮ファイルに .dat ファイルも .xml ファイルもありません%s"},
    {Say::kDatPastLimit, "holds more than %s bytes, past any real list; it is not read",
     u8"%s バイトを超えていて、リストとしては大きすぎるため読み込みません"},
    {Say::kDatTooDeep, "its elements nest more than %s deep, past any real list",
     u8"要素の入れ子が %s 段を超えていて、リストとしては深すぎます"},
    {Say::kZipArchive, "a zip archive", u8"zip ファイル"},
    {Say::kGzipFile, "a gzip file", u8"gzip ファイル"},
    {Say::kBzip2File, "a bzip2 file", u8"bzip2 ファイル"},
    {Say::kXzFile, "an xz file", u8"xz ファイル"},
    {Say::k7zArchive, "a 7z archive", u8"7z ファイル"},
    {Say::kRarArchive, "a RAR archive", u8"RAR ファイル"},
    {Say::kLzhArchive, "an LZH archive", u8"LZH ファイル"},
    {Say::kPngPicture, "a PNG picture", u8"PNG 画像"},
    {Say::kJpegPicture, "a JPEG picture", u8"JPEG 画像"},
    {Say::kGifPicture, "a GIF picture", u8"GIF 画像"},
    {Say::kPdfDocument, "a PDF document", u8"PDF 文書"},
    {Say::kWindowsProgram, "a Windows program", u8"Windows のプログラム"},
    {Say::kElfProgram, "an ELF program", u8"ELF プログラム"},
    {Say::kImagesPastLimit, "the file goes on past its %dth image, which is the last one read",
     u8"ファイルは %d 個目のイメージより後にも続いていますが、読み込むのはそこまでです"},
    {Say::kInputTruncated,
     "the input goes on past %lld bytes, beyond anything an image can reach; the rest is not "
     "read",
     u8"入力が %lld バイトを超えています。これより後にイメージはないため、残りは読み込み"
     u8"ません"},
    {Say::kSizeBelowHeader,
     "image %d: its size field (%d) is smaller than its %d-byte header, so no image can "
     "follow it and the scan ends there",
     u8"イメージ %d: ヘッダーのサイズ (%d) がヘッダー自体の %d バイトより小さいため、後に"
     u8"イメージは続きません。ここで読み込みを終えます"},
    {Say::kCutShort,
     "image %d is cut short: its size field says %lld bytes, but the file holds only %lld of "
     "them; it is read as far as the file goes",
     u8"イメージ %d は途中で切れています。ヘッダーのサイズは %lld バイトですが、ファイルには"
     u8"そのうち %lld バイトしかありません。ファイルの終わりまで読み込みます"},
    {Say::kNoGameDisk, "no game disk found in %d image",
     u8"ゲームディスクが見つかりませんでした (イメージ %d 個)", "no game disk found in %d images"},
    {Say::kNoImageEmpty, "no disk image: empty",
     u8"ディスクイメージではありません: 空のファイルです"},
    {Say::kNoImageShort, "no disk image: shorter than a header (%lld bytes)",
     u8"ディスクイメージではありません: ヘッダーより短いファイルです (%lld バイト)"},
    {Say::kArchiveHeld, "disk images read from it: %d; other files, left alone: %d",
     u8"読み込んだディスクイメージ: %d 個、読み込まなかったほかのファイル: %d 個"},
    {Say::kFolderHeld,
     "disk images read from it: %d; other files, left alone: %d; symbolic links, not "
     "followed: %d",
     u8"読み込んだディスクイメージ: %d 個、読み込まなかったほかのファイル: %d 個、"
     u8"たどらなかったシンボリックリンク: %d 個"},
    {Say::kFirstSector, "its first sector (track %d, C %d, H %d, R %d) %s; not written",
     u8"先頭のセクター (トラック %d (C %d, H %d, R %d)) %sため、書き出しませんでした"},
    {Say::kCannotBeRead, "cannot be read", u8"を読み込めない"},
    {Say::kStopMissing, "%s is missing", u8"%s のセクターがない"},
    {Say::kHoldsOnly, "holds only %d of %d bytes", u8"に %d / %d バイトしかない"},
    {Say::kOnlyRead, "only %d of %d bytes could be read (%s); the rest is written as zeros",
     u8"%d / %d バイトしか読み込めませんでした (%sため)。残りは 0 で埋めて書き出します"},
    {Say::kMarked, "marked in the dump: %s; written as the dump holds them",
     u8"エラーが記録されたセクターがあります: %s。記録されたデータのまま書き出します"},
    {Say::kAndMore, " and %d more", u8" ほか %d 個"},
    {Say::kIsDiskImage, "is the disk image being read; not written",
     u8"読み込み中のディスクイメージと同じファイルのため、書き出しません"},
    {Say::kIsRunDisk, "is a disk image of this run; not written",
     u8"今回読み込むディスクイメージと同じファイルのため、書き出しません"},
    {Say::kCannotCreate, "cannot create: %s", u8"作成できません: %s"},
    {Say::kCannotWrite, "cannot write: %s", u8"書き込めません: %s"},
    {Say::kCannotReplace, "cannot replace: %s", u8"上書きできません: %s"},
    {Say::kLeftBehind, "; its temporary file %s is left in %s",
     u8"。一時ファイル %s が %s に残っています"},
    {Say::kNoFurtherFile, "; no further file is written into it",
     u8"。このフォルダーにはこれ以上書き込みません"},
    {Say::kFolderRefuses, "cannot create files in it: %s",
     u8"このフォルダーにファイルを作成できません: %s"},
    {Say::kSectorAt, "track %d C%d H%d R%d", u8"トラック %d (C %d, H %d, R %d)"},
    {Say::kDeletedData, "deleted data", u8"削除データ"},
    {Say::kIdCrcError, "ID CRC error", u8"ID CRC エラー"},
    {Say::kDataCrcError, "data CRC error", u8"データ CRC エラー"},
    {Say::kNoAddressMark, "no address mark", u8"アドレスマークなし"},
    {Say::kNoDataMark, "no data mark", u8"データマークなし"},
    {Say::kOtherStatus, "status 0x%02x", u8"ステータス 0x%02x"},
    {Say::kDropWritten, "%s%s: %d file written into %s\n",
     u8"%s%s: %d 個のファイルを %s に書き出しました\n", "%s%s: %d files written into %s\n"},
    {Say::kDropNoGameDisk, "%s%s: nothing written: it holds no game disk\n",
     u8"%s%s: ゲームディスクが含まれていないため、何も書き出しませんでした\n"},
    {Say::kDropCannotOpen, "%s%s: nothing written: it cannot be opened\n",
     u8"%s%s: ファイルを開けないため、何も書き出しませんでした\n"},
    {Say::kDropCannotRead, "%s%s: nothing written: it cannot be read\n",
     u8"%s%s: 読み込めないため、何も書き出しませんでした\n"},
    {Say::kDropNotDiskImage, "%s%s: nothing written: it is not a D88 disk image\n",
     u8"%s%s: D88 ディスクイメージではないため、何も書き出しませんでした\n"},
    {Say::kDropNoFolder, "%s%s: nothing written: its folder %s cannot be made\n",
     u8"%s%s: フォルダー %s を作成できないため、何も書き出しませんでした\n"},
    {Say::kDropNothingWritten, "%s%s: nothing written: no file could be read or written whole\n",
     u8"%s%s: どのファイルも読み込めないか書き出せなかったため、何も書き出しませんでした\n"},
    {Say::kPressEnter, "Press Enter to close this window.\n",
     u8"Enter キーを押すとこのウィンドウを閉じます。\n"},
    {Say::kWindowTitle, "d88music: music out of D88 disk images",
     u8"d88music - D88 ディスクイメージの音楽取り出しツール"},
    {Say::kDropWrittenPartly,
     "%s%s: %d files written complete, %d written padded with zeros, %d not written, into %s\n",
     u8"%s%s: 完全なファイル %d 個と 0 で埋めたファイル %d 個を書き出し、%d 個は書き出せ"
     u8"ませんでした (保存先: %s)\n"},
    {Say::kDropSummary, "%d disk image: %s\n", u8"ディスクイメージ %d 個: %s\n",
     "%d disk images: %s\n"},
    {Say::kDropHoldsNoDisk, "%s%s: nothing written: it holds no disk image\n",
     u8"%s%s: ディスクイメージが入っていないため、何も書き出しませんでした\n"},
    {Say::kDropSummaryAll, "%d disk image: every file cut complete\n",
     u8"ディスクイメージ %d 個: すべて取り出せました\n",
     "%d disk images: every file cut complete\n"},
    {Say::kDropSummaryComplete, "%d cut complete", u8"取り出せた %d 個"},
    {Say::kDropSummaryPartly, "%d cut in part", u8"一部だけ %d 個"},
    {Say::kDropSummaryNothing, "%d with nothing written", u8"取り出せず %d 個"},
    {Say::kDropSummaryAnd, ", ", u8"、"},
    {Say::kDropSummaryOthers, "%d other file, not a disk image, left alone\n",
     u8"ディスクイメージではないファイル %d 個は読み込みませんでした\n",
     "%d other files, not disk images, left alone\n"},
    {Say::kDropSummaryLinks, "%d symbolic link not followed\n",
     u8"シンボリックリンク %d 個はたどりませんでした\n", "%d symbolic links not followed\n"},
    {Say::kDropArchiveHeading, "%s: the disk images in this archive:\n",
     u8"%s (圧縮ファイル) の中のディスクイメージ:\n"},
    {Say::kDropFolderHeading, "%s: the disk images in this folder:\n",
     u8"%s (フォルダー) の中のディスクイメージ:\n"},
    {Say::kDropNameIsFile, "%s%s: a file named %s is in the way, so the files go into %s\n",
     u8"%s%s: %s という名前のファイルが既にあるため、%s に書き出します\n"},
    {Say::kDropNameIsTaken,
     "%s%s: an earlier disk image of this run took the folder %s, so the files go into %s\n",
     u8"%s%s: フォルダー %s は先に取り出したディスクイメージが使っているため、%s に書き出します\n"},
    {Say::kDropReplaced, "%s%s: %s was there already: %d file of the same name in it replaced\n",
     u8"%s%s: フォルダー %s が既にあったため、中の同じ名前のファイル %d 個を上書きしました\n",
     "%s%s: %s was there already: %d files of the same name in it replaced\n"},
};
// Text is looked up by position, with no search, so the row count must equal the number of keys.
// The array takes its length from its initialisers, so leaving out the last row would still
// compile without this check, and EntryOf on the last key would then read past the end. A new text
// needs both its enumerator before kCount and its row here.
static_assert(sizeof kEntries / sizeof kEntries[0] == static_cast<size_t>(Say::kCount),
              "one entry for every text");

// Checked while compiling: the check is the assertion's own.
static_assert(
    [] {
      // A count alone does not catch two rows that have changed places, which would give each key
      // the other's text, perhaps with other printf arguments. The loop therefore visits each row.
      // It runs in the compiler as a constant expression, so it costs the program nothing at run
      // time.
      for (size_t i = 0; i < sizeof kEntries / sizeof kEntries[0]; ++i) {
        // Say is a scoped enum and does not compare with an integer, hence the cast of the index.
        // Row 0 must be kCannotOpenFile, row 1 kRecognised, row 2 kCutting, row 3 kHelpUsage, and
        // so on. A key given twice fails here too, since it can equal the index at only one of its
        // two places.
        if (kEntries[i].key != static_cast<Say>(i)) return false;
      }
      // Reached only when no row was out of place. An early false makes the assertion fail and
      // stops the build with the message below.
      return true;
    }(),
    "every entry stands at its key's place");

// In the order of Listed, each row with its key: the lines of the text listing and the texts of
// the JSON, in the words scripts match.
constexpr ListingEntry kListingEntries[] = {
    {Listed::kDiskNotOpened, "disk: %s\n"},
    {Listed::kDisk, "disk: %s, %lld bytes%s%s%s\n"},
    {Listed::kInputGoesOn, " (the input goes on past them, unread)"},
    {Listed::kCrc32, "; crc32 %08x"},
    {Listed::kSha1, "; sha1 "},
    {Listed::kMd5, "; md5 "},
    {Listed::kMediaByte, "media 0x%02X"},
    {Listed::kCutShortBy, ", cut short by %lld bytes"},
    {Listed::kRawImage, "image %d: raw 2D image, %lld bytes%s%s%s\n"},
    {Listed::kImage, "image %d: \"%s\", %s, %lld bytes at offset %d%s%s%s%s\n"},
    {Listed::kGameDiskMark, ", game disk"},
    {Listed::kFile, "  %-6s %5d bytes from track %d R%d: %s%s%s%s\n"},
    {Listed::kComplete, "complete"},
    {Listed::kPartly, "%d of %d bytes; %s"},
    {Listed::kMarkedIn, "; marked: %s"},
    {Listed::kMarkLine, "    marked: %s %s\n"},
    {Listed::kStopMissing, "missing %s"},
    {Listed::kStopShort, "short %s (%d of %d bytes)"},
    {Listed::kStatusByte, "status 0x%02x"},
    {Listed::kMoreImages, "after image %d: more images, not read\n"},
    {Listed::kTrailing, "after the images: %lld byte at offset %lld, %s\n",
     "after the images: %lld bytes at offset %lld, %s\n"},
    {Listed::kAllZeros, "all zeros"},
    {Listed::kNotAllZeros, "not all zeros"},
    {Listed::kDiskSummary,
     "images: %d, game disks: %d, files complete: %d of %d, with marked sectors: %d\n"},
    {Listed::kMatchesNothing, "%s: matches nothing in the lists\n"},
    {Listed::kMatchImage, "image %d "},
    {Listed::kMatchStatus, ", %s"},
    {Listed::kMatch, "%smatches \"%s\" (%s) in %s%s, by %s\n"},
    {Listed::kVerdictLine, "%s: %s\n"},
    {Listed::kGoodDump, "good dump"},
    {Listed::kNoGameDisk, "no game disk (%d image)", "no game disk (%d images)"},
    {Listed::kFolderHoldsNone, "no disk image: a folder holding none (%d file in it)",
     "no disk image: a folder holding none (%d files in it)"},
    {Listed::kArchiveHoldsNone, "no disk image: %s holding none (%d file in it)",
     "no disk image: %s holding none (%d files in it)"},
    {Listed::kForeign, "no disk image: %s"},
    {Listed::kNotD88, "no disk image: bytes no D88 writer writes"},
    {Listed::kEmpty, "no disk image: empty"},
    {Listed::kShorterThanHeader, "no disk image: shorter than a header (%lld bytes)"},
    {Listed::kBlank, "no disk image: all zeros"},
    {Listed::kNotRead, "not read: %s"},
    {Listed::kNotGoodDump, "not a good dump: %s"},
    {Listed::kNotInLists, "not in the lists"},
    {Listed::kNotInListsSectors, "not in the lists; its sectors: %s"},
    {Listed::kWithDamage, "%s; %s"},
    {Listed::kReasonCutShort, "image %d cut short by %lld bytes"},
    {Listed::kReasonMarked, "%s marked (%d sector)", "%s marked (%d sectors)"},
    {Listed::kReasonBadInList, "the list calls it %s"},
    {Listed::kReasonTrailing, "%lld byte after the images, not all zeros",
     "%lld bytes after the images, not all zeros"},
    {Listed::kReasonPastLimit, "images past %d not read"},
    {Listed::kBadStatus, "bad"},
    {Listed::kMoreReasons, "; and %d more"},
    {Listed::kHoldsNoImage, "holds no disk image: it is %lld bytes, %s"},
    {Listed::kEmptyFile, "empty"},
    {Listed::kShortFile, "shorter than a header"},
    {Listed::kBlankFile, "all zeros"},
    {Listed::kCannotOpen, "cannot open: %s"},
    {Listed::kSourceLine, "%s: %s: %s, %s%s\n"},
    {Listed::kFolder, "folder"},
    {Listed::kArchive, "archive"},
    {Listed::kDiskImages, "%d disk image", "%d disk images"},
    {Listed::kOtherFiles, "%d other file", "%d other files"},
    {Listed::kLinksNotFollowed, ", %d symbolic link not followed",
     ", %d symbolic links not followed"},
    {Listed::kNotInListsCount, ", not in the lists: %d"},
    {Listed::kRunSummary,
     "disks: %d, good dumps: %d, not good dumps: %d, no game disk: %d, no disk image: %d, not "
     "read: %d%s\n"},
    {Listed::kListMatched, "%s: %d of %d entry matched%s\n", "%s: %d of %d entries matched%s\n"},
    {Listed::kListAside, " (%s)"},
    {Listed::kListSkipped, "%d skipped"},
    {Listed::kListNeverMatch, "%d can never match"},
    {Listed::kMissing, "missing in %s: \"%s\"%s, %s%s%s%s%s%s\n"},
    {Listed::kMissingDescription, " (%s)"},
    {Listed::kMissingSize, ", %llu bytes"},
    {Listed::kMissingHash, ", %s %s"},
    {Listed::kMissingStatus, ", %s"},
};
// The same guard as for the catalog, needed separately because Listed is an enum of its own with
// its own kCount. A row dropped from the end would pass the order check below, as the rows that
// remain still match their keys, so the two assertions are needed together.
static_assert(sizeof kListingEntries / sizeof kListingEntries[0] ==
                  static_cast<size_t>(Listed::kCount),
              "one listing entry for every text");
// The order matters more than it seems here: many listing texts are printf formats with different
// arguments. Swapping kCrc32, which takes a number, with kVerdictLine, which takes two strings,
// would hand a number to a %s. The mistake is turned into a build error instead.
static_assert(
    [] {
      // The bound comes from the array itself and not from kCount, so the loop stays within the
      // table even while the two counts disagree, and the count assertion is the one that reports
      // that.
      for (size_t i = 0; i < sizeof kListingEntries / sizeof kListingEntries[0]; ++i) {
        // Row 0 is kDiskNotOpened, row 1 kDisk, row 2 kInputGoesOn, row 3 kCrc32. A row inserted
        // in the middle of the table without its enumerator at the same place in Listed shifts the
        // ones after it and fails at the first shifted index.
        if (kListingEntries[i].key != static_cast<Listed>(i)) return false;
      }
      // With each key equal to its index, casting a key to an index is enough to find its row,
      // which is all that EntryOf does.
      return true;
    }(),
    "every listing entry stands at its key's place");

// The one rule of counting, English's: the singular for one, the plural for any other count
// (none included). A text with one form has it for every count.
const char* FormFor(const char* one, const char* many, int64_t count) {
  // The condition groups as (count == 1 || many == nullptr), so a missing plural gives the single
  // form whatever the count. For kDiskImages, 1 gives "%d disk image", while 0 and 2 give "%d disk
  // images"; kComplete has no plural and reads the same for each. The count only chooses the
  // format: it is not put into the text, so the caller still passes it to printf.
  return count == 1 || many == nullptr ? one : many;
}

// The run's one language switch, false until ChooseLanguage sets it, so texts asked for earlier
// come out in English. Text(Say) is its only reader; the English and Listing functions ignore it,
// which keeps their output the same in both languages.
bool japanese = false;

// The texts in the console's encoding, for a console that is not UTF-8 (Shift_JIS, or a codeset
// converted through iconv), converted once each.
const char* converted[static_cast<size_t>(Say::kCount)] = {};
// One fixed block of 32768 bytes holds the converted texts end to end, so a conversion allocates
// nothing. Texts are added and never removed or moved, so a pointer handed out stays valid until
// the process ends. A key takes room at most once, which bounds the use by the size of the catalog
// and not by how many messages a run prints.
char convertedPool[1 << 15];
// Bytes of the pool already taken, each text's terminating zero included; it is also the offset
// where the next text begins. It grows only after a conversion has succeeded.
size_t convertedUsed = 0;

// `fallback` when the codeset cannot hold the text: never half a text, never mojibake.
const char* InConsoleEncoding(Say key, const char* utf8, const char* fallback) {
  // `converted` runs parallel to kEntries: a text's slot has the same index as its row. The slot
  // depends on the key alone, not on the encoding or the fallback, so the first answer for a key
  // is the one kept for the rest of the run. That works with the callers here, as each key is
  // given the same fallback at every call.
  const size_t index = static_cast<size_t>(key);
  // Null means not tried yet. Anything else is a finished answer, either a text in the pool or the
  // fallback stored after a failure. This relies on a fallback that is not null: a null one would
  // look like an untried slot, and the conversion would run again at each call.
  if (converted[index] != nullptr) return converted[index];
  // The conversion writes straight into the free end of the pool, so no copy is made afterwards.
  // Until convertedUsed moves on, these bytes belong to no text and may be overwritten.
  char* out = convertedPool + convertedUsed;
  // Filled in by the conversion; it matters only when that succeeds, since the failure path leaves
  // without reading it.
  size_t length = 0;
  // The room passed is what is left of the pool, not its full size. After a first text of 20 bytes
  // and its zero, convertedUsed is 21 and the room is 32768 - 21 = 32747. As long as the
  // conversion keeps the text and its zero within that room, convertedUsed cannot pass the pool's
  // size, and this unsigned subtraction cannot wrap round.
  if (!platform::Utf8ToConsole(utf8, out, sizeof convertedPool - convertedUsed, length)) {
    // The failure is remembered as well, so a text that cannot be converted is tried once and not
    // each time it is printed. convertedUsed stays as it was, so whatever the attempt left in the
    // pool is written over by the next text and takes up no room.
    converted[index] = fallback;
    return fallback;
  }
  // The added 1 keeps the terminating zero, which `length` leaves out. Without it the next text
  // would start on that zero, and this one would run on into it when printed. A text of 20 bytes
  // at offset 0 fills bytes 0 to 20, and the next begins at 21.
  convertedUsed += length + 1;
  // Stored only once the text is complete, so a slot never points at a conversion that failed part
  // of the way.
  converted[index] = out;
  return out;
}

}  // namespace

// The key is used as an index with no check at run time, so it must name a text: kCount is one
// past the last row. The reference is to a constant in static storage and stays valid for the
// whole run. The row shows the fields as they stand in the table, with no language chosen and
// nothing converted.
const CatalogEntry& EntryOf(Say key) { return kEntries[static_cast<size_t>(key)]; }

// Call this before the first text is worded: pointers already returned by Text do not change with
// it. It needs to clear nothing in the conversion cache, because Text returns an English wording
// before it reaches the cache, so a cached answer is right for its key under either setting.
void ChooseLanguage(bool inJapanese) { japanese = inJapanese; }

// Three things decide the answer: whether the row has an English text, the chosen language, and
// the console's encoding. The result is a literal or a text in the pool, so the caller neither
// frees nor changes it. Many texts are printf formats, and the caller is not told which language
// it got, so both wordings of a row must take the same arguments, of the same types and in the
// same order.
const char* Text(Say key) {
  const CatalogEntry& entry = EntryOf(key);
  // The Japanese wordings are stored as UTF-8, so on a UTF-8 console the table's own pointer can
  // be returned, and neither the pool nor the cache is touched. Only other encodings go through
  // InConsoleEncoding.
  const bool utf8 = platform::ConsoleEncoding() == platform::TextEncoding::kUtf8;
  // The original tool's own texts are the same in every language, and reach a console that
  // cannot hold them in UTF-8: the bytes the original tool writes.
  if (entry.english == nullptr) {
    // A row with a null English text has a single wording, kept in its Japanese field even when
    // that is plain ASCII, as for kCutting. It is chosen before the language is looked at. There
    // is no English to fall back on, so the same UTF-8 pointer is passed both as the source and as
    // the fallback.
    return utf8 ? entry.japanese : InConsoleEncoding(key, entry.japanese, entry.japanese);
  }
  // The English wordings are plain ASCII, so they go out unconverted. From here on the language is
  // Japanese and entry.english is not null, which is what lets the last line use it as a fallback.
  if (!japanese) return entry.english;
  // The fallback applies to one text at a time: if the console's encoding cannot hold one wording,
  // that message alone is in English, and the others stay in Japanese. The caller can see this
  // only by comparing pointers, as the counting overload below does.
  return utf8 ? entry.japanese : InConsoleEncoding(key, entry.japanese, entry.english);
}

// For texts that differ between one and many. The caller gives the number that governs the noun
// and then passes it to printf again with the other arguments. For kDropWritten, 1 picks "%d file
// written" and 3 picks "%d files written".
const char* Text(Say key, int64_t count) {
  const CatalogEntry& entry = EntryOf(key);
  // The language and encoding are settled first, and the form is chosen afterwards from what came
  // back. The test below compares addresses, not letters: it holds for English chosen outright and
  // also for English used as a fallback, because InConsoleEncoding hands back the very pointer it
  // was given. So kNoGameDisk with a count of 3 gives "images" in both cases. A row without
  // English gives a non-null text that cannot equal its null field, and stays as it is.
  const char* text = Text(key);
  // Only the English counts in forms; Japanese, and a text in no other form, stay as they are.
  return text == entry.english ? FormFor(entry.english, entry.englishMany, count) : text;
}

// For output that must not depend on the user's language: it reads neither the language switch nor
// the console's encoding, and it leaves the conversion cache alone.
const char* English(Say key) {
  const CatalogEntry& entry = EntryOf(key);
  // A row with no English gives its single wording instead of null, so the result can always be
  // printed. That wording is the UTF-8 from the table, unconverted: for kCannotOpenFile these are
  // Japanese bytes, for kCutting plain ASCII.
  return entry.english != nullptr ? entry.english : entry.japanese;
}

// The counting form of the lookup above. It can go straight to FormFor without comparing pointers,
// since no language or fallback has to be told apart first.
const char* English(Say key, int64_t count) {
  const CatalogEntry& entry = EntryOf(key);
  // The rows without English carry no plural either, so their single wording is returned whatever
  // the count. For the others a null englishMany is allowed, and the first form then serves each
  // number.
  return entry.english != nullptr ? FormFor(entry.english, entry.englishMany, count)
                                  : entry.japanese;
}

// An overload on the key's type: Say and Listed are separate scoped enums, so a key of one cannot
// pick a row from the other's table by mistake. As with the catalog, the key must be below kCount,
// and the reference stays valid for the whole run.
const ListingEntry& EntryOf(Listed key) { return kListingEntries[static_cast<size_t>(key)]; }

// Listing texts have no Japanese wording and never pass through the console conversion, so what
// scripts read is the same under every language setting. For a text with two forms this gives the
// singular; use the overload with a count wherever the number can be other than one.
const char* Listing(Listed key) { return EntryOf(key).one; }

// Here too the count only selects the form. For kReasonMarked, 1 gives "%s marked (%d sector)" and
// 4 gives "%s marked (%d sectors)", and the caller still supplies the name and the number.
const char* Listing(Listed key, int64_t count) {
  const ListingEntry& entry = EntryOf(key);
  // A row that gives no plural has `many` null, so calling this for a text of one form is harmless
  // and returns the same pointer as the overload without a count.
  return FormFor(entry.one, entry.many, count);
}

}  // namespace d88music
