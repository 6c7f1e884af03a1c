#!/usr/bin/env bash
# Whole-process comparison on one generated 256 MiB index.dat file, read from the page cache:
# reading the file (cat), the scanner's exporter, and the peer parser walking every record.
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
build_release >/dev/null
file=${1:-/tmp/ordanel-bench-dense.dat}
[ -f "$file" ] || "$build/release/bench/make-bench-file" dense "$file" 256
cat "$file" >/dev/null
echo "file: $file ($(stat -c %s "$file") bytes)"
echo "cat:               $(best_time cat "$file")"
echo "ordanel-export:    $(best_time "$build/release/cli/ordanel-export" "$file")"
echo "msiecfexport -m all: $(best_time msiecfexport -m all "$file")"
