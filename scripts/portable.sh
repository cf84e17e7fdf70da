#!/usr/bin/env bash
# Makes trimelan-portable-VERSION.tar.gz: a folder to run from a network share or a stick on any
# Debian 12 workstation, with nothing installed for it. It holds the installation of a build
# tree (bin/ with both programs and the `portable` file that keeps the settings and year files
# beside them, the modules, the shipped calendars) and every library the programs, the modules
# and Qt's plugins need that a bare Debian 12 or its desktop lacks, found through $ORIGIN run
# paths; qt.conf points Qt at the plugins and translations inside the folder.
#
# Usage: scripts/portable.sh [--build-dir DIR] [--output DIR]
#   --build-dir  the build tree to take (default build/release, built with the release preset)
#   --output     where the archive goes (default build/)
# Needs patchelf (scripts/setup-debian.sh test installs it).
set -euo pipefail
cd "$(dirname "$0")/.."

build=""
output="build"
while (($# > 0)); do
    case "$1" in
    --build-dir) build="$2"; shift 2 ;;
    --output) output="$2"; shift 2 ;;
    *) echo "portable.sh: неизвестный параметр «$1»" >&2; exit 2 ;;
    esac
done
if [[ -z "$build" ]]; then
    build="build/release"
    scripts/setup-debian.sh build
    cmake --preset release >/dev/null
    cmake --build --preset release
fi
command -v patchelf >/dev/null || { echo "portable.sh: нужен patchelf (apt-get install patchelf)" >&2; exit 1; }

version=$("$build/cli/trimelan-cli" --version | awk '{print $2}')
name="trimelan-portable-$version"
work=$(mktemp -d "${TMPDIR:-/tmp}/trimelan-portable-XXXXXX")
trap 'rm -rf "$work"' EXIT
root="$work/$name"

cmake --install "$build" --prefix "$root" --strip >"$work/install.log"
rm -rf "$root/share/lintian" "$root/share/metainfo" "$root/share/applications" "$root/share/icons"
: >"$root/bin/portable"
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
qt_translations=$(qtpaths6 --query QT_INSTALL_TRANSLATIONS 2>/dev/null || echo /usr/share/qt6/translations)
for plugin in platforms/libqxcb.so platforms/libqoffscreen.so \
    xcbglintegrations/libqxcb-glx-integration.so xcbglintegrations/libqxcb-egl-integration.so \
    imageformats/libqsvg.so imageformats/libqjpeg.so imageformats/libqgif.so imageformats/libqico.so \
    iconengines/libqsvgicon.so platforminputcontexts/libcomposeplatforminputcontextplugin.so \
    printsupport/libcupsprintersupport.so; do
    mkdir -p "$root/plugins/$(dirname "$plugin")"
    cp "$qt_plugins/$plugin" "$root/plugins/$plugin"
done
mkdir -p "$root/translations"
cp "$qt_translations/qtbase_ru.qm" "$root/translations/"
cat >"$root/bin/qt.conf" <<'EOF'
[Paths]
Prefix = ..
Plugins = plugins
Translations = translations
EOF

# What every Debian 12 has (the C and C++ runtimes and the libraries of apt and systemd), and
# what a desktop brings that must match its own drivers, X server and fonts (the X and GL
# libraries, fontconfig with its configuration, FreeType): these come from the workstation.
system_library='^(ld-linux.*|lib(c|m|dl|pthread|rt|resolv|util|anl)|libstdc\+\+|libgcc_s|libz|libzstd|liblzma|liblz4|libbz2|libsystemd|libudev|libcap|libgcrypt|libgpg-error|libselinux|libpcre2-8|libmd|libcrypt|libX11|libX11-xcb|libxcb|libXau|libXdmcp|libGL|libGLX|libGLdispatch|libOpenGL|libEGL|libgbm|libdrm|libfontconfig|libfreetype)\.so'
lib="$root/lib"
mkdir -p "$lib"
elves() { find "$root/bin" "$root/lib" "$root/plugins" -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF' _ {} \; -print; }
# The dependencies of every ELF file inside, as the loader of this system finds them; ldd lists
# the indirect ones too, so one pass over the programs, modules and plugins finds them all.
elves | while read -r file; do
    ldd "$file" | awk '$2 == "=>" && $3 ~ /^\// {print $1, $3}'
done | sort -u | while read -r soname path; do
    [[ "$soname" =~ $system_library ]] && continue
    [[ -e "$lib/$soname" ]] || cp -L "$path" "$lib/$soname"
done

# Run paths relative to each file, so that the folder works wherever it is unpacked.
while read -r file; do
    case "$file" in
    "$root/bin/"*) runpath='$ORIGIN/../lib' ;;
    "$lib/"*/*) runpath="\$ORIGIN/$(realpath --relative-to="$(dirname "$file")" "$lib")" ;;
    "$lib/"*) runpath='$ORIGIN' ;;
    "$root/plugins/"*) runpath='$ORIGIN/../../lib' ;;
    esac
    patchelf --set-rpath "$runpath" "$file"
done < <(elves)

mkdir -p "$output"
archive="$(cd "$output" && pwd)/$name.tar.gz"
tar -C "$work" --owner=0 --group=0 --numeric-owner -czf "$archive" "$name"
echo "$archive"
