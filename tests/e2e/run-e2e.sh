#!/usr/bin/env bash
# run-e2e.sh ORDANEL_EXE DEMO_FILES_EXE DRIVER_EXE PREFIX EXPORT_EXE: runs the end-to-end scenarios on the
# shipped program (ORDANEL_EXE), which the driver reads as assistive tools do. The prefix is made once
# (Windows 7, Internet Explorer 8) and kept in the build folder; each run places the demo files afresh.
# The driver sets, and restores, what a scenario needs in the registry itself.
set -Eeuo pipefail
# Every step that fails names itself: a failed set-up must never end the test without a word.
trap 'echo "e2e: a step failed (exit $?) at line $LINENO: $BASH_COMMAND" >&2' ERR
ordanel=$1 demo_files=$2 driver=$3 prefix=$4 export_exe=$5
source "$(dirname "$0")/../../scripts/lib.sh"
ensure_display
ensure_prefix "$prefix" win7
mark_internet_explorer_8
# A crash must end the program with its code, not wait in the crash dialog.
set_registry 'HKCU\Software\Wine\WineDbg' ShowCrashDialog 0 REG_DWORD
start_wine_services
trap 'wineserver -k >/dev/null 2>&1 || true; kill ${xvfb_pid:-} 2>/dev/null || true' EXIT

export ORDANEL_EXE=$(windows_path "$ordanel")
export E2E_DEMO_ENTRIES=$(wine "$demo_files" </dev/null | tr -d '\r')
status=0

# The exporter's default reading is the window's: the same seven places, so the same number of rows.
rows=$(wine "$export_exe" </dev/null 2>/dev/null | wc -l) && export_status=0 || export_status=$?
if [ "$rows" != "$E2E_DEMO_ENTRIES" ] || [ "$export_status" != 0 ]; then
    echo "e2e: ordanel-export.exe wrote $rows rows (exit status $export_status), the demo files hold $E2E_DEMO_ENTRIES" >&2
    status=1
else
    echo "e2e: ordanel-export.exe wrote all $rows rows of the demo files"
fi
# What the exporter writes of the same files, for the scenarios that copy and save the list.
exported=$(dirname "$prefix")
wine "$export_exe" --format csv </dev/null >"$exported/exported.csv" 2>/dev/null || true
wine "$export_exe" --format tsv </dev/null >"$exported/exported.tsv" 2>/dev/null || true
wine "$export_exe" --format jsonl </dev/null >"$exported/exported.jsonl" 2>/dev/null || true
export E2E_EXPORTED_CSV=$(windows_path "$exported/exported.csv")
export E2E_EXPORTED_TSV=$(windows_path "$exported/exported.tsv")
export E2E_EXPORTED_JSONL=$(windows_path "$exported/exported.jsonl")
wine "$driver" --gtest_filter='-LongReading.*' </dev/null || status=1

export E2E_LONG_ENTRIES=$(wine "$demo_files" 1000000 </dev/null | tr -d '\r')
E2E_LONG_READING=1 wine "$driver" --gtest_filter='LongReading.*' </dev/null || status=1
# The long demo file is large; the next run writes the small set again.
wine "$demo_files" </dev/null >/dev/null
exit $status
