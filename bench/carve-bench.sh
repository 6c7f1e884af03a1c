#!/usr/bin/env bash
# bench/carve-bench.sh [IMAGE [N]]: whole-process comparison on one generated 1 GiB image (noise with
# index.dat pages planted in it, one page in N, 8 unless given), read from the page cache: reading the
# image (cat) against searching it for records (ordanel-export --carve), in turns; then the search's peak
# memory, as the system counts it.
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
build_release >/dev/null
image=${1:-/tmp/ordanel-bench-image.bin}
[ -f "$image" ] || "$build/release/bench/make-bench-file" image "$image" 1024 "${2:-8}"
cat "$image" >/dev/null
exporter=$build/release/cli/ordanel-export
millis() {
    local s e
    s=$(date +%s%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s%N)
    echo $(( (e - s) / 1000000 ))
}
echo "image: $image ($(stat -c %s "$image") bytes)"
for run in 1 2 3 4 5; do
    c=$(millis cat "$image")
    o=$(millis "$exporter" --carve "$image")
    echo "run $run: cat $c ms, ordanel-export --carve $o ms"
done
/usr/bin/time -v "$exporter" --carve "$image" 2>&1 >/dev/null | grep -E 'Maximum resident|Elapsed'
echo "rows: $("$exporter" --carve "$image" | wc -l)"
