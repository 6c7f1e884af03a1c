#!/usr/bin/env bash
# launch-bench.sh [RUNS] [LARGE COUNT] [PROGRAM]: times ordanel.exe (or PROGRAM, another build of it) from its start to its rows painted (see
# LaunchBench.cpp) with about 1,000 entries and with LARGE COUNT (default 1,000,000) varied ones, in two
# Wine prefixes of their own under build/ (made once, with ordanel-demo-files --varied), one start of each
# in turn, RUNS (default 7) pairs after one pair to warm up. Prints each pair, the medians, the median of
# the differences, and the machine's load. Builds nothing: build ordanel.exe, ordanel-demo-files.exe and
# launch_bench.exe first (build_windows, or `cmake --build build/win --target ...`). Uses $DISPLAY.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib.sh"
runs=${1:-7}
large=${2:-1000000}
win=$build/win
program=${3:-$win/app/ordanel.exe}
[ -n "${DISPLAY:-}" ] || { say "set DISPLAY to an X server"; exit 2; }

# prefix NAME COUNT: a demo prefix with COUNT varied extra entries, made once for that count.
prefix() {
    local dir=$build/launch-$1
    if [ "$(cat "$dir.count" 2>/dev/null)" != "$2" ]; then
        ensure_prefix "$dir" win7 >&2
        mark_internet_explorer_8 >&2
        wine "$win/demo/ordanel-demo-files.exe" --varied "$2" </dev/null >&2
        echo "$2" >"$dir.count"
    fi
    echo "$dir"
}
small_prefix=$(prefix small 1000)
large_prefix=$(prefix large "$large")

# once PREFIX: one timed start in PREFIX, its figure in milliseconds.
once() {
    ensure_prefix "$1" >/dev/null
    start_wine_services
    wine "$win/bench/win/launch/launch_bench.exe" "$(windows_path "$program")" 1 </dev/null |
        sed -n 's/^run 1: \([0-9]*\) ms.*/\1/p'
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

once "$small_prefix" >/dev/null
once "$large_prefix" >/dev/null
: >"$build/launch-pairs.txt"
for i in $(seq "$runs"); do
    s=$(once "$small_prefix")
    l=$(once "$large_prefix")
    echo "pair $i: small $s ms, large $l ms, difference $((l - s)) ms ($(uptime | sed 's/.*load/load/'))"
    echo "$s $l" >>"$build/launch-pairs.txt"
done
echo "median small:      $(cut -d' ' -f1 "$build/launch-pairs.txt" | median) ms"
echo "median large:      $(cut -d' ' -f2 "$build/launch-pairs.txt" | median) ms"
echo "median difference: $(awk '{ print $2 - $1 }' "$build/launch-pairs.txt" | median) ms"
