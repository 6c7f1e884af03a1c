#!/usr/bin/env bash
# output-fingerprints.sh EXPORTER FILE...: one line for each way of exporting FILE... (every format, plain,
# with --with-source, with --details, with --dedupe): the md5 of what the exporter writes on standard output
# and on standard error, and its exit status. Two builds whose lines are equal write the same bytes.
# For a change that must keep every output as it is: run it before and after, and compare.
set -uo pipefail
exporter=$1
shift
for format in jsonl csv tsv timesketch bodyfile; do
    for extra in "" --with-source --details --dedupe "--details --no-formula-guard"; do
        out=$(mktemp)
        err=$(mktemp)
        # shellcheck disable=SC2086 # $extra holds zero, one or two options
        "$exporter" --format $format $extra --codepage 65001 --utc-offset +01:00 "$@" >"$out" 2>"$err"
        code=$?
        printf '%-10s %-32s %s %s %s\n' "$format" "${extra:-plain}" \
            "$(md5sum <"$out" | cut -c1-32)" "$(sed "s|$PWD||g" "$err" | md5sum | cut -c1-32)" "$code"
        rm -f "$out" "$err"
    done
done
