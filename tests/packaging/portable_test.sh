#!/usr/bin/env bash
# The portable folder of scripts/portable.sh, unpacked in a fresh folder: every library of Qt,
# ICU, libxlsxwriter and libzip that its programs, modules and plugins map comes from
# inside it (ldd, and LD_DEBUG while they run), every run path is relative to its file, and from
# there `trimelan-cli year 2024`, a spreadsheet batch with PDF, and the window on a display of its
# own work, with their files beside the programs.
#
# Usage: portable_test.sh SOURCE-FOLDER BUILD-FOLDER VERSION   ($PYTHON3: python3 with
# python3-xlib)
set -uo pipefail
source_dir="$1"
build="$2"
version="$3"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../support/shell_preamble.sh
source "$here/../support/shell_preamble.sh" portable
# shellcheck source=../support/xvfb.sh
source "$here/../support/xvfb.sh"

"$source_dir/scripts/portable.sh" --build-dir "$build" --output "$T/out" >"$T/portable.log" 2>&1 ||
    { cat "$T/portable.log" >&2; echo "FAIL: portable.sh" >&2; exit 1; }
archive="$T/out/trimelan-portable-$version.tar.gz"
[[ -f "$archive" ]] || { ls "$T/out" >&2; echo "FAIL: no $archive" >&2; exit 1; }
mkdir "$T/share"
tar -C "$T/share" -xzf "$archive"
P="$T/share/trimelan-portable-$version"
for file in bin/trimelan bin/trimelan-cli bin/portable bin/qt.conf share/trimelan/calendars/ru/YE2024.cnv \
    plugins/platforms/libqxcb.so plugins/iconengines/libqsvgicon.so plugins/imageformats/libqsvg.so \
    translations/qtbase_ru.qm; do
    [[ -f "$P/$file" ]] || fail "the folder lacks $file"
done
[[ -n "$(find "$P/lib" -name 'libtrimelan-documents.so')" ]] || fail "the folder lacks the spreadsheet module"

bundled='libQt6|libicu|libxlsxwriter|libzip'
while read -r file; do
    runpath=$(readelf -d "$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    [[ "$runpath" == '$ORIGIN'* ]] || fail "${file#"$P/"}: run path «$runpath»"
    ldd "$file" >"$T/ldd" 2>&1
    grep -E "($bundled)" "$T/ldd" | grep -v -- "=> $P/" >"$T/outside" &&
        fail "${file#"$P/"} maps from outside: $(cat "$T/outside")"
    grep -q 'not found' "$T/ldd" && fail "${file#"$P/"}: $(grep 'not found' "$T/ldd")"
done < <(find "$P" -type f -name '*.so*' -o -type f -path "$P/bin/trimelan*")

# Run from the share, in a fresh HOME; LD_DEBUG names every library the loader starts.
export HOME="$T/home"
mkdir "$HOME"
from_outside() {
    grep 'calling init:' "$1" | grep -E "($bundled|/qt6/plugins/)" | grep -v "calling init: $P/"
}
LD_DEBUG=libs LD_DEBUG_OUTPUT="$T/year.debug" "$P/bin/trimelan-cli" year 2024 --encoding utf-8 \
    >"$T/year.txt" 2>"$T/year.err" || fail "year 2024: $(cat "$T/year.err")"
grep -q '^Итого' "$T/year.txt" || fail "year 2024 printed: $(head -3 "$T/year.txt")"
printf '1;01.01.2001;10;\r\n' >"$T/cases.csv"
LD_DEBUG=libs LD_DEBUG_OUTPUT="$T/batch.debug" "$P/bin/trimelan-cli" batch "$T/cases.csv" --rule all \
    --output "$T/done.xlsx" --pdf "$T/done.pdf" 2>"$T/batch.err" || fail "batch: $(cat "$T/batch.err")"
[[ "$(head -c 2 "$T/done.xlsx" 2>/dev/null)" == PK && "$(head -c 5 "$T/done.pdf" 2>/dev/null)" == %PDF- ]] ||
    fail "the batch wrote no .xlsx or PDF"
cat "$T"/batch.debug.* | grep -q "calling init: $P/.*/libzip" || fail "the batch did not load the bundled libzip"
if start_xvfb; then
    LD_DEBUG=libs LD_DEBUG_OUTPUT="$T/window.debug" window_comes_and_goes "$P/bin/trimelan" ||
        fail "the window from the folder"
    cat "$T"/window.debug.* | grep -q "calling init: $P/.*/platforms/libqxcb.so" ||
        fail "the window did not load the bundled xcb plugin"
else
    fail "no display for the window"
fi
for run in year batch window; do
    cat "$T/$run".debug.* >"$T/$run.all" 2>/dev/null
    outside=$(from_outside "$T/$run.all" | sed 's/.*calling init: //' | sort -u | tr '\n' ' ')
    [[ -z "$outside" ]] || fail "$run loaded from outside the folder: $outside"
done
# A portable copy keeps its files beside the programs and nothing in HOME.
[[ -f "$P/bin/Trimelan.ini" ]] || fail "the window kept no settings beside itself"
[[ -z "$(find "$HOME" -mindepth 1 -not -path "$HOME/.cache*" | head -3)" ]] ||
    fail "files in HOME: $(find "$HOME" -mindepth 1 | head -3)"

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "ok: $(basename "$archive"), $(du -k "$archive" | cut -f1) KiB"
