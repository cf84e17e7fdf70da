#!/usr/bin/env bash
# Builds the .deb of a build tree into a temporary folder and checks what it holds: the files of
# an installation in /usr (nothing elsewhere), the Depends that no binary brings along, man
# pages that render, a completion that bash reads, metainfo that validates, and a package that
# lintian finds no error in (where lintian is installed).
#
# Usage: deb_test.sh BUILD-FOLDER VERSION
set -uo pipefail

build="$1"
version="$2"
# shellcheck source=../support/shell_preamble.sh
source "$(dirname "$0")/../support/shell_preamble.sh" deb

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$T/out" >"$T/cpack.log" 2>&1; then
    cat "$T/cpack.log" >&2
    echo "FAIL: cpack" >&2
    exit 1
fi
deb="$T/out/trimelan_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || { ls "$T/out" >&2; echo "FAIL: no $deb" >&2; exit 1; }

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||; s|/$||' | grep -v '^$' | sort >"$T/files"
for file in usr/bin/trimelan usr/bin/trimelan-cli \
    usr/share/applications/trimelan.desktop \
    usr/share/icons/hicolor/scalable/apps/trimelan.svg \
    usr/share/man/man1/trimelan.1.gz usr/share/man/man1/trimelan-cli.1.gz \
    usr/share/bash-completion/completions/trimelan-cli \
    usr/share/metainfo/local.trimelan.Trimelan.metainfo.xml \
    usr/share/doc/trimelan/copyright usr/share/doc/trimelan/changelog.gz \
    usr/share/trimelan/calendars/ru/YE2026.cnv \
    usr/lib/trimelan/libtrimelan-documents.so usr/lib/trimelan/libtrimelan-print.so \
    usr/lib/trimelan/libtrimelan-preview.so; do
    grep -qx "$file" "$T/files" || fail "missing $file"
done
outside=$(grep -v -e '^usr$' -e '^usr/bin' -e '^usr/share' -e '^usr/lib$' -e '^usr/lib/trimelan' "$T/files")
[[ -z "$outside" ]] || fail "files outside /usr/bin, /usr/lib/trimelan and /usr/share: $outside"
[[ "$(grep -c '^usr/bin/' "$T/files")" == 2 ]] || fail "usr/bin holds more than the two programs"

depends=$(dpkg-deb -f "$deb" Depends)
for wanted in 'libqt6svg6 | qt6-svg-plugins' qt6-translations-l10n libqt6widgets6 libc6 \
    libzip4 libxlsxwriter4 fonts-dejavu-core; do
    [[ "$depends" == *"$wanted"* ]] || fail "Depends lacks $wanted: $depends"
done
[[ "$(dpkg-deb -f "$deb" Package Version)" == *"Package: trimelan"*"Version: $version"* ]] ||
    fail "Package/Version: $(dpkg-deb -f "$deb" Package Version)"

dpkg-deb -x "$deb" "$T/root"
for page in trimelan trimelan-cli; do
    MANWIDTH=80 man -l "$T/root/usr/share/man/man1/$page.1.gz" >"$T/$page.txt" 2>"$T/$page.err"
    grep -q 'КОДЫ ВЫХОДА' "$T/$page.txt" || fail "man $page: no exit codes section"
    grep -q "Тримелан $version" "$T/$page.txt" || fail "man $page: not the version $version"
    [[ ! -s "$T/$page.err" ]] || fail "man $page: $(cat "$T/$page.err")"
done
# The manual names every command the tool has.
for command in $("$T/root/usr/bin/trimelan-cli" --help | sed -n '/^Команды:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p'); do
    grep -qE "^ +$command( |$)" "$T/trimelan-cli.txt" || fail "man trimelan-cli lacks the command $command"
done
bash -n "$T/root/usr/share/bash-completion/completions/trimelan-cli" || fail "completion syntax"
appstreamcli validate --no-net "$T/root/usr/share/metainfo/local.trimelan.Trimelan.metainfo.xml" \
    >"$T/appstream.log" 2>&1 || { cat "$T/appstream.log" >&2; fail "appstreamcli validate"; }
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$T/root/usr/share/doc/trimelan/copyright" || fail "copyright is not machine-readable"
gzip -dc "$T/root/usr/share/doc/trimelan/changelog.gz" | head -1 | grep -q "^trimelan ($version) " ||
    fail "changelog does not begin with version $version"
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$T/lintian.log" 2>&1 || { cat "$T/lintian.log" >&2; fail "lintian"; }
fi
ldd "$T/root/usr/bin/trimelan-cli" | grep -qi -e qt -e icu && fail "trimelan-cli maps Qt or ICU"
# The window loads the spreadsheet module from the same library folder on its first sheet, and
# the print preview module on its first print.
ldd "$T/root/usr/bin/trimelan" | grep -qi -e libzip -e xlsxwriter -e printsupport &&
    fail "trimelan maps the spreadsheet or printing libraries at start"
# The installed tool finds its spreadsheet module in its own library folder.
printf '1;01.01.2001;10;\r\n' >"$T/cases.csv"
"$T/root/usr/bin/trimelan-cli" batch "$T/cases.csv" --data-dir "$T/data" --rule all \
    --output "$T/done.csv" >"$T/batch.log" 2>&1 || fail "installed spreadsheet batch: $(cat "$T/batch.log")"
[[ "$(cat "$T/done.csv" 2>/dev/null)" == $'1;01.01.2001;10;10.01.2001\r' ]] ||
    fail "installed spreadsheet batch wrote: $(od -c "$T/done.csv" | head -3)"

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "ok: $(basename "$deb")"
