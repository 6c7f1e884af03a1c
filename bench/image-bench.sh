#!/usr/bin/env bash
# Whole-process comparison on a generated 512 MiB NTFS volume holding three 32 MiB index.dat files and a
# deleted 96 MiB one, read from the page cache: the exporter on the same files on disk,
# inside the raw volume and inside an E01 of it (what the library's look-ups cost); and carving the E01's
# unallocated space against ewfexport writing the same image's media to /dev/null (what the library's
# decompression costs).
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
build_release ntfs-tree >/dev/null
work=${1:-/tmp/ordanel-bench-image}
exporter=$build/release/cli/ordanel-export
mkdir -p "$work"
if [ ! -f "$work/disk.E01" ]; then
    rm -rf "$work/files" "$work/volume.dd" && mkdir -p "$work/files"
    truncate -s 512M "$work/volume.dd"
    mkntfs -q -F -f "$work/volume.dd" >/dev/null 2>&1
    for n in 1 2 3; do
        mkdir -p "$work/files/$n"
        "$build/release/bench/make-bench-file" dense "$work/files/$n/index.dat" 32
        "$build/release/tests/native/ntfs-tree" "$work/volume.dd" mkdir "/$n"
        ntfscp -q "$work/volume.dd" "$work/files/$n/index.dat" "$n/index.dat"
    done
    # A deleted file of 96 MiB of records leaves them in the unallocated space, for carving to find; the
    # file reading reads it as a deleted file, as it reads its copy on disk.
    mkdir -p "$work/files/gone"
    "$build/release/bench/make-bench-file" dense "$work/files/gone/index.dat" 96
    "$build/release/tests/native/ntfs-tree" "$work/volume.dd" mkdir /gone
    ntfscp -q "$work/volume.dd" "$work/files/gone/index.dat" gone/index.dat
    "$build/release/tests/native/ntfs-tree" "$work/volume.dd" delete /gone/index.dat
    ewfacquire -u -q -c fast -t "$work/disk" "$work/volume.dd" >/dev/null
fi
cat "$work/volume.dd" "$work/disk.E01" "$work"/files/*/index.dat >/dev/null
echo "files on disk:        $(best_time "$exporter" --format csv "$work/files")"
echo "inside the raw image: $(best_time "$exporter" --format csv "$work/volume.dd")"
echo "inside the E01:       $(best_time "$exporter" --format csv "$work/disk.E01")"
echo "ewfexport to /dev/null: $(best_time ewfexport -u -q -t - "$work/disk.E01")"
echo "--carve the E01:        $(best_time "$exporter" --carve --format csv "$work/disk.E01")"
echo "--carve the raw volume: $(best_time "$exporter" --carve --format csv "$work/volume.dd")"
