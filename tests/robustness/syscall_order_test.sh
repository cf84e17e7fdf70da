#!/usr/bin/env bash
# The real system calls of every kind of save, recorded by a preload library
# (tests/support/syscall_recorder.cpp): the new bytes are written to a temporary file beside the
# file, that file is flushed (fsync) after its last write, then renamed over the file, then the
# folder is flushed, in that order. A save whose fsync fails leaves the old file byte for byte,
# no temporary file, and says why.
#
# Usage: syscall_order_test.sh PATH-TO-trimelan-cli PATH-TO-libsyscall_recorder.so
#        PATH-TO-save_settings
set -uo pipefail
cli="$1"
recorder="$2"
save_settings="$3"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../support/shell_preamble.sh
source "$here/../support/shell_preamble.sh" syscalls
# The recorder names files by their real paths.
T="$(realpath "$T")"
d="$T/data"
mkdir "$d"
# A sanitizer's runtime wants to be the first library loaded; the recorder comes before it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

recorded() {
    rm -f "$T/log"
    LD_PRELOAD="$recorder" TRIMELAN_SYSCALL_LOG="$T/log" "$@"
}

# Checks the log of one save of TARGET: its temporary file's last write, then its fsync, then
# its rename over TARGET, then the fsync of TARGET's folder.
check_order() {
    local kind="$1" target="$2"
    local verdict
    verdict=$(awk -v target="$target" -v folder="$(dirname "$target")" '
        $1 == "rename" && $3 == target && index($2, target ".tmp-") == 1 { temp = $2; renamed = NR }
        { line[NR] = $0 }
        END {
            if (!renamed) { print "no rename of a temporary file over it"; exit }
            for (i = 1; i < renamed; i++) {
                if (line[i] == "write " temp) lastWrite = i
                if (line[i] == "fsync " temp) synced = i
            }
            for (i = renamed + 1; i <= NR; i++)
                if (line[i] == "fsync " folder) { folderSynced = i; break }
            if (!lastWrite) print "no write of " temp
            else if (!synced) print "no fsync of " temp " before the rename"
            else if (synced < lastWrite) print "a write of " temp " after its fsync"
            else if (!folderSynced) print "no fsync of the folder after the rename"
            else print "ok"
        }' "$T/log")
    [[ "$verdict" == ok ]] || fail "$kind: $verdict"$'\n'"$(cat "$T/log")"
}

cat >"$T/cases.txt" <<'CASES'
1 01.05.2024 10 ?
2 ? 3 10.05.2024
CASES
printf '1;01.05.2024;10;?\r\n' >"$T/cases.csv"
cat >"$T/calendar.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<calendar year="2024"><days><day d="05.01" t="1" h="5"/><day d="05.09" t="1" h="6"/></days></calendar>
XML
printf '; the office\r\n05:> 9\r\n' >"$d/YE2024.cnv"

recorded "$cli" holiday mark 01.05.2024 --data-dir "$d" || fail "holiday mark failed"
check_order "holiday mark" "$d/YE2024.cnv"
recorded "$cli" holiday import "$T/calendar.xml" --data-dir "$d" || fail "holiday import failed"
check_order "holiday import" "$d/YE2024.cnv"
recorded "$save_settings" "$d/" || fail "the settings save failed"
check_order "settings" "$d/Trimelan.ini"
recorded "$cli" batch "$T/cases.txt" --output "$d/table.txt" --data-dir "$d" ||
    fail "batch --output failed"
check_order "batch table" "$d/table.txt"
recorded "$cli" batch "$T/cases.csv" --output "$d/table.xlsx" --data-dir "$d" ||
    fail "batch .xlsx failed"
check_order "sheet" "$d/table.xlsx"
# A build without Qt has no PDF to check: it refuses --pdf as a wrong command line.
"$cli" service --pdf "$T/probe.pdf" >/dev/null 2>&1
if (($? != 2)); then
    recorded "$cli" batch "$T/cases.txt" --pdf "$d/table.pdf" --data-dir "$d" >/dev/null ||
        fail "batch --pdf failed"
    check_order "PDF" "$d/table.pdf"
fi

# A disk whose fsync fails: each save fails with the reason, and the old file stays.
failing() {
    local kind="$1" target="$2"
    shift 2
    local before
    before=$(od -An -c "$target")
    TRIMELAN_SYSCALL_FAIL=fsync LD_PRELOAD="$recorder" "$@" >/dev/null 2>"$T/err"
    local status=$?
    ((status == 1)) || fail "$kind with a failing fsync exited $status"
    grep -q "$(basename "$target").*ошибка ввода-вывода" "$T/err" ||
        fail "$kind: no reason given: $(cat "$T/err")"
    [[ "$(od -An -c "$target")" == "$before" ]] || fail "$kind: the old file changed"
    local left
    left=$(find "$d" -name '*.tmp-*')
    [[ -z "$left" ]] || fail "$kind: temporary files left: $left"
}
failing "holiday mark" "$d/YE2024.cnv" "$cli" holiday mark 02.05.2024 --data-dir "$d"
failing "batch table" "$d/table.txt" "$cli" batch "$T/cases.txt" --output "$d/table.txt" \
    --data-dir "$d"
failing "sheet" "$d/table.xlsx" "$cli" batch "$T/cases.csv" --output "$d/table.xlsx" \
    --data-dir "$d"

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "ok: every save writes, flushes, renames and flushes its folder"
