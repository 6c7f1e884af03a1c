#!/usr/bin/env bash
# Whole-process comparison on one generated 256 MiB index.dat file, read from the page cache:
# reading the file (cat), the scanner's exporter, and the peer parser walking every record.
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
build_release >/dev/null
file=${1:-/tmp/ordanel-bench-dense.dat}
[ -f "$file" ] || "$build/release/bench/make-bench-file" dense "$file" 256
cat "$file" >/dev/null
seconds() {
    local best=999999 s e t
    for _ in 1 2 3; do
        s=$(date +%s%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s%N)
        t=$(( (e - s) / 1000000 )); [ $t -lt $best ] && best=$t
    done
    echo "$best ms (best of 3)"
}
echo "file: $file ($(stat -c %s "$file") bytes)"
echo "cat:               $(seconds cat "$file")"
echo "ordanel-export:    $(seconds "$build/release/cli/ordanel-export" "$file")"
echo "msiecfexport -m all: $(seconds msiecfexport -m all "$file")"
