#!/usr/bin/env bash
# How many calls cross rooms: a function in one folder of src/ calling a function defined in
# another folder of src/, counted by callgrind over two runs of the tool built at each commit
# given: (a) the cut of two disks, `d88music sample.d88 copy.d88`, each into its own folder,
# and (b) the listing `d88music --json sample.d88`. For each run and commit it prints the calls
# that cross rooms, the distinct crossing edges (caller function -> callee function), the calls
# between any two functions of src/, and a table room -> room of the crossing calls.
#
# Run from the repository: bench/room_calls.sh [COMMIT...]   (default: 0a726b8 main)
# Each commit is unpacked with git archive into $ROOM_CALLS_DIR/rc-SHA (default /tmp) and built
# at -O0 -fno-inline, so that every call is a real call; a build already there is reused.
set -euo pipefail

repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
top=${ROOM_CALLS_DIR:-/tmp}
[ $# -gt 0 ] || set -- 0a726b8 main

profiles=()
for commit in "$@"; do
  sha=$(git -C "$repo" rev-parse --short "$commit^{commit}")
  src=$top/rc-$sha build=$top/rc-$sha.build run=$top/rc-$sha.run
  if [ ! -d "$src" ]; then
    mkdir -p "$src"
    git -C "$repo" archive "$sha" | tar -x -C "$src"
  fi
  echo "== $commit ($sha): building in $build" >&2
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DD88MUSIC_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="-O0 -fno-inline -g" >/dev/null
  cmake --build "$build" --target d88music make_sample_disk -j "$(nproc)" >/dev/null

  for kind in cut json; do
    rm -rf "$run/$kind" && mkdir -p "$run/$kind" && cd "$run/$kind"
    cp "$build/d88music" .
    "$build/make_sample_disk" sample.d88 >/dev/null
    if [ $kind = cut ]; then
      cp sample.d88 copy.d88
      args=(sample.d88 copy.d88)
    else
      args=(--json sample.d88)
    fi
    status=0
    valgrind --tool=callgrind --callgrind-out-file="$run/$kind.callgrind" \
      ./d88music "${args[@]}" >"$run/$kind.out" 2>"$run/$kind.err" || status=$?
    echo "   $kind: d88music ${args[*]} -> status $status" >&2
    profiles+=("$kind" "$sha" "$src" "$run/$kind.callgrind")
  done
done

python3 - "${profiles[@]}" <<'EOF'
import collections, os, re, sys

LINE = re.compile(r'^(fl|fi|fe|fn|cfi|cfl|cfn|calls)=(.*)$')
COMPRESSED = re.compile(r'^\((\d+)\)\s*(.*)$')

def edges(path):
    """(caller file, caller, callee file, callee) -> calls, from a callgrind output file."""
    names = {'fl': {}, 'fn': {}}  # name compression: files and functions each have their ids
    def name(space, text):
        m = COMPRESSED.match(text)
        if not m:
            return text
        if m.group(2):
            names[space][m.group(1)] = m.group(2)
        return names[space][m.group(1)]
    counts = collections.Counter()
    file = caller = callee = callee_file = None
    for line in open(path, errors='replace'):
        m = LINE.match(line.rstrip('\n'))
        if not m:
            continue
        key, value = m.groups()
        if key in ('fl', 'fi', 'fe'):      # fi/fe: code inlined from another file, same function
            file = name('fl', value)
        elif key == 'fn':
            caller = (file, name('fn', value))
        elif key in ('cfi', 'cfl'):        # the callee's file, when not the current one
            callee_file = name('fl', value)
        elif key == 'cfn':
            callee = (callee_file or file, name('fn', value))
            callee_file = None
        elif key == 'calls':
            counts[caller + callee] += int(value.split()[0])
    return counts

def room(src, file):
    """The folder of src/ that holds the file, or None outside src/."""
    rel = os.path.relpath(os.path.normpath(os.path.join(src, file)), os.path.join(src, 'src'))
    parts = rel.split(os.sep)
    return parts[0] if len(parts) > 1 and parts[0] != '..' else None

def measure(src, path):
    inside = crossing = 0
    pairs, distinct = collections.Counter(), set()
    for (caller_file, caller, callee_file, callee), n in edges(path).items():
        a, b = room(src, caller_file), room(src, callee_file)
        if a is None or b is None:
            continue
        inside += n
        if a != b:
            crossing += n
            pairs[a + ' -> ' + b] += n
            # a function is its file and name; callgrind marks a recursion's levels with 'N
            distinct.add((caller_file, re.sub(r"'\d+$", '', caller),
                          callee_file, re.sub(r"'\d+$", '', callee)))
    return {'calls crossing rooms': crossing, 'distinct crossing edges': len(distinct),
            'calls inside src/ (all)': inside, 'pairs': pairs}

args = sys.argv[1:]
columns = []  # (run, commit, result)
for i in range(0, len(args), 4):
    kind, sha, src, path = args[i:i + 4]
    columns.append((kind, sha, measure(src, path)))

runs = {'cut': 'cut of two disks', 'json': '--json of one disk'}
columns.sort(key=lambda c: list(runs).index(c[0]))  # each run's commits side by side
width, cell = 26, max(12, max(len(c[1]) for c in columns) + 2)
group = len(columns) // len(runs)
print(' ' * width + ''.join(f'{runs[k]:>{cell * group}}' for k in runs))
print(' ' * width + ''.join(f'{sha:>{cell}}' for _, sha, _ in columns))
for key in ('calls crossing rooms', 'distinct crossing edges', 'calls inside src/ (all)'):
    print(f'{key:<{width}}' + ''.join(f'{r[key]:>{cell}}' for _, _, r in columns))
print('\nroom -> room (calls)')
for pair in sorted(set().union(*(r['pairs'] for _, _, r in columns))):
    print(f'  {pair:<{width - 2}}' + ''.join(f'{r["pairs"][pair]:>{cell}}' for _, _, r in columns))
EOF
