#!/usr/bin/env bash
# Builds the .deb packages of a build tree into a temporary folder and checks them as an office's
# IT person would: what each holds, their Depends (the tool pulls in no Qt), the hardening of
# every binary and module, lintian, man pages, completion, metainfo and desktop entry; then
# installs them in order into a root of their own (dpkg --root, beside a copy of this system's
# package database, so their Depends are checked against what is installed here and nothing of
# this system changes), runs both programs from there, and purges them, which leaves nothing.
#
# Usage: deb_test.sh BUILD-FOLDER VERSION   ($PYTHON3: python3 with python3-xlib)
set -uo pipefail

build="$1"
version="$2"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=../support/shell_preamble.sh
source "$here/../support/shell_preamble.sh" deb
# shellcheck source=../support/xvfb.sh
source "$here/../support/xvfb.sh"

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$T/out" >"$T/cpack.log" 2>&1; then
    cat "$T/cpack.log" >&2
    echo "FAIL: cpack" >&2
    exit 1
fi
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
modules="usr/lib/$multiarch/trimelan"
declare -A deb=(
    [trimelan-calendars]="$T/out/trimelan-calendars_${version}_all.deb"
    [trimelan-cli]="$T/out/trimelan-cli_${version}_$arch.deb"
    [trimelan-print]="$T/out/trimelan-print_${version}_$arch.deb"
    [trimelan]="$T/out/trimelan_${version}_$arch.deb"
)
# In the order they install.
packages=(trimelan-calendars trimelan-cli trimelan-print trimelan)
for package in "${packages[@]}"; do
    [[ -f "${deb[$package]}" ]] || { ls "$T/out" >&2; echo "FAIL: no ${deb[$package]}" >&2; exit 1; }
done

# What each package holds, and nothing outside /usr/bin, the modules' folder and /usr/share.
declare -A holds=(
    [trimelan-calendars]="usr/share/trimelan/calendars/ru/YE2024.cnv usr/share/trimelan/calendars/ru/YE2026.cnv"
    [trimelan-cli]="usr/bin/trimelan-cli $modules/libtrimelan-documents.so
        usr/share/man/man1/trimelan-cli.1.gz usr/share/bash-completion/completions/trimelan-cli"
    [trimelan-print]="$modules/libtrimelan-print.so"
    [trimelan]="usr/bin/trimelan $modules/libtrimelan-window.so $modules/libtrimelan-preview.so
        usr/share/applications/trimelan.desktop usr/share/icons/hicolor/scalable/apps/trimelan.svg
        usr/share/man/man1/trimelan.1.gz usr/share/metainfo/local.trimelan.Trimelan.metainfo.xml"
)
for package in "${packages[@]}"; do
    dpkg-deb -c "${deb[$package]}" | awk '{print $6}' | sed 's|^\./||; s|/$||' | grep -v '^$' |
        sort >"$T/$package.files"
    for file in ${holds[$package]} usr/share/doc/$package/copyright usr/share/doc/$package/changelog.gz; do
        grep -qx "$file" "$T/$package.files" || fail "$package lacks $file"
    done
    outside=$(grep -v -e '^usr$' -e '^usr/bin' -e '^usr/share' -e '^usr/lib$' -e "^usr/lib/$multiarch\$" \
        -e "^$modules" "$T/$package.files")
    [[ -z "$outside" ]] || fail "$package: files outside /usr/bin, /$modules and /usr/share: $outside"
    [[ "$(dpkg-deb -f "${deb[$package]}" Package Version)" == "Package: $package"*"Version: $version" ]] ||
        fail "$package: $(dpkg-deb -f "${deb[$package]}" Package Version)"
done
[[ "$(dpkg-deb -f "${deb[trimelan-calendars]}" Architecture)" == all ]] ||
    fail "the calendars are not architecture-independent"
bins=$(cat "$T"/*.files | grep -c '^usr/bin/.')
[[ "$bins" == 2 ]] || fail "usr/bin holds $bins files, not the two programs"

# Depends and Recommends; the tool's own (and what they pull in) hold no Qt Widgets, nor any Qt
# but in the PDF module it recommends.
field() { dpkg-deb -f "${deb[$1]}" "$2"; }
declare -A wants=(
    [trimelan-cli]="trimelan-calendars (= $version)|libc6|libzip4|libxlsxwriter4"
    [trimelan-print]="trimelan-cli (= $version)|libqt6gui6|fonts-dejavu-core"
    [trimelan]="trimelan-cli (= $version)|trimelan-calendars (= $version)|libqt6svg6 | qt6-svg-plugins|qt6-translations-l10n|libqt6widgets6|fonts-dejavu-core"
)
for package in "${!wants[@]}"; do
    IFS='|' read -ra wanted <<<"${wants[$package]}"
    for want in "${wanted[@]}"; do
        [[ "$(field "$package" Depends)" == *"$want"* ]] ||
            fail "$package: Depends lacks $want: $(field "$package" Depends)"
    done
done
[[ "$(field trimelan-cli Recommends)" == "trimelan-print (= $version)" ]] ||
    fail "trimelan-cli: Recommends: $(field trimelan-cli Recommends)"
# Every package that installing one brings along, by apt's Depends and Pre-Depends from this
# system's package lists.
closure() {
    local names
    names=$(field "$1" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | grep -v '^trimelan' | grep -v '^$')
    # shellcheck disable=SC2086
    apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
        --no-replaces --no-enhances $names 2>/dev/null | grep -v '^ ' | sed 's/^<\(.*\)>$/\1/' | sort -u
}
closure trimelan-calendars >"$T/calendars.closure"
closure trimelan-cli >"$T/cli.closure"
closure trimelan-print >"$T/print.closure"
grep -q '^libc6$' "$T/cli.closure" || fail "the dependency walk found nothing: $(head -3 "$T/cli.closure")"
qt=$(cat "$T/calendars.closure" "$T/cli.closure" | grep '^libqt6' | tr '\n' ' ')
[[ -z "$qt" ]] || fail "installing trimelan-cli pulls in Qt: $qt"
grep -qx libqt6widgets6 "$T/print.closure" && fail "installing trimelan-print pulls in libqt6widgets6"

dpkg-deb -x "${deb[trimelan-calendars]}" "$T/files"
for package in trimelan-cli trimelan-print trimelan; do
    dpkg-deb -x "${deb[$package]}" "$T/files"
done
# Every binary and module hardened. Debian 12's start files carry no control-flow marking, so no
# binary of the system passes that check; and where no call is left for _FORTIFY_SOURCE to guard
# (the files with a lintian override), the compile commands show that every source had it.
while read -r binary; do
    skip=(--nocfprotection)
    grep -rqs "hardening-no-fortify-functions \[${binary#"$T/files/"}\]" "$T/files/usr/share/lintian/overrides" &&
        skip+=(--nofortify)
    hardening-check "${skip[@]}" "$binary" >"$T/hardening.log" 2>&1 || fail "hardening-check: $(cat "$T/hardening.log")"
done < <(find "$T/files/usr/bin" "$T/files/$modules" -type f)
python3 - "$build/compile_commands.json" >"$T/unhardened" <<'EOF'
import json, sys
for entry in json.load(open(sys.argv[1])):
    words = entry["command"].split()
    for flag in ("-D_FORTIFY_SOURCE=2", "-fstack-protector-strong", "-fcf-protection"):
        if flag not in words:
            print(entry["file"], "lacks", flag)
EOF
[[ -s "$T/unhardened" ]] && fail "sources built without the hardening flags: $(head -3 "$T/unhardened")"

if command -v lintian >/dev/null; then
    lintian --fail-on error,warning --info "${deb[@]}" >"$T/lintian.log" 2>&1 ||
        { cat "$T/lintian.log" >&2; fail "lintian"; }
    grep -E '^[EWI]: .*hardening' "$T/lintian.log" && fail "lintian's hardening notes"
fi

root="$T/files"
for page in trimelan trimelan-cli; do
    MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" >"$T/$page.txt" 2>"$T/$page.err"
    grep -q 'КОДЫ ВЫХОДА' "$T/$page.txt" || fail "man $page: no exit codes section"
    grep -q "Тримелан $version" "$T/$page.txt" || fail "man $page: not the version $version"
    [[ ! -s "$T/$page.err" ]] || fail "man $page: $(cat "$T/$page.err")"
done
bash -n "$root/usr/share/bash-completion/completions/trimelan-cli" || fail "completion syntax"
appstreamcli validate --no-net "$root/usr/share/metainfo/local.trimelan.Trimelan.metainfo.xml" \
    >"$T/appstream.log" 2>&1 || { cat "$T/appstream.log" >&2; fail "appstreamcli validate"; }
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/trimelan.desktop" >"$T/desktop.log" 2>&1 ||
        fail "desktop-file-validate: $(cat "$T/desktop.log")"
fi
for package in "${packages[@]}"; do
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        "$root/usr/share/doc/$package/copyright" || fail "$package: copyright is not machine-readable"
    gzip -dc "$root/usr/share/doc/$package/changelog.gz" | head -1 | grep -q "^trimelan ($version) " ||
        fail "$package: changelog does not begin with version $version"
done
ldd "$root/usr/bin/trimelan-cli" | grep -qi -e qt -e icu && fail "trimelan-cli maps Qt or ICU"
# The program answers --help and --version without Qt and loads the window's module for the
# rest; the window loads the spreadsheet module from the same library folder on its first sheet,
# and the print preview module on its first print.
ldd "$root/usr/bin/trimelan" | grep -qi qt && fail "trimelan maps Qt before its window"
ldd "$root/$modules/libtrimelan-window.so" | grep -qi -e libzip -e xlsxwriter -e printsupport &&
    fail "the window maps the spreadsheet or printing libraries at start"

# Installed in order into a root of its own: the window before the tool is refused.
R="$T/root"
mkdir -p "$R/var/lib/dpkg/info" "$R/var/lib/dpkg/updates" "$R/var/lib/dpkg/triggers"
cp /var/lib/dpkg/status "$R/var/lib/dpkg/status"
touch "$R/var/lib/dpkg/available"
# The copied database names the files of no package; empty lists say so without a warning each.
dpkg-query -W -f='${binary:Package}\n' | while read -r name; do : >"$R/var/lib/dpkg/info/$name.list"; done
dpkg --root="$R" --unpack "${deb[trimelan]}" >/dev/null 2>&1
dpkg --root="$R" --configure trimelan >"$T/dpkg.log" 2>&1 &&
    fail "the window configured without the tool and the calendars"
dpkg --root="$R" --purge trimelan >/dev/null 2>&1
for package in "${packages[@]}"; do
    dpkg --root="$R" -i "${deb[$package]}" >"$T/dpkg.log" 2>&1 || fail "dpkg -i $package: $(cat "$T/dpkg.log")"
done
[[ "$(dpkg-query --admindir="$R/var/lib/dpkg" -W -f='${db:Status-Abbrev}' "${packages[@]}")" == "ii ii ii ii " ]] ||
    fail "not all installed: $(dpkg-query --admindir="$R/var/lib/dpkg" -W "${packages[@]}" 2>&1)"

# Both programs run from there, in a fresh HOME: the tool with its calendars and both modules,
# the window on a display of its own, with the class its desktop entry names.
export HOME="$T/home" XDG_CONFIG_HOME="" XDG_DATA_HOME="" XDG_DATA_DIRS="$R/usr/share"
mkdir "$HOME"
"$R/usr/bin/trimelan-cli" year 2024 --encoding utf-8 >"$T/year.txt" 2>&1 || fail "year 2024: $(cat "$T/year.txt")"
grep -q '^Итого' "$T/year.txt" || fail "year 2024 printed: $(head -3 "$T/year.txt")"
printf '1;01.01.2001;10;\r\n' >"$T/cases.csv"
"$R/usr/bin/trimelan-cli" batch "$T/cases.csv" --rule all --output "$T/done.csv" --pdf "$T/done.pdf" \
    >"$T/batch.log" 2>&1 || fail "installed spreadsheet batch: $(cat "$T/batch.log")"
[[ "$(cat "$T/done.csv" 2>/dev/null)" == $'\xEF\xBB\xBF1;01.01.2001;10;10.01.2001\r' ]] ||
    fail "installed spreadsheet batch wrote: $(od -c "$T/done.csv" | head -3)"
[[ "$(head -c 5 "$T/done.pdf" 2>/dev/null)" == "%PDF-" ]] || fail "installed batch wrote no PDF"
[[ "$("$R/usr/bin/trimelan" --version)" == "trimelan $version" ]] || fail "trimelan --version"
if start_xvfb; then
    window_comes_and_goes "$R/usr/bin/trimelan" || fail "the installed window"
    class=$(sed -n 's/^StartupWMClass=//p' "$R/usr/share/applications/trimelan.desktop")
    [[ -n "$class" && "$(cat "$T/window.class")" == "$class" ]] ||
        fail "the window's class «$(cat "$T/window.class")» is not StartupWMClass «$class»"
else
    fail "no display for the window"
fi

# Purged in the opposite order, nothing is left but dpkg's own database.
for ((i = ${#packages[@]} - 1; i >= 0; i--)); do
    dpkg --root="$R" --purge "${packages[i]}" >"$T/dpkg.log" 2>&1 ||
        fail "purge ${packages[i]}: $(cat "$T/dpkg.log")"
done
left=$(find "$R" -path "$R/var/lib/dpkg" -prune -o ! -type d -print)
[[ -z "$left" ]] || fail "left after purge: $left"
dpkg-query --admindir="$R/var/lib/dpkg" -W "${packages[@]}" >/dev/null 2>&1 &&
    fail "packages still known after purge"

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "ok: ${packages[*]}"
