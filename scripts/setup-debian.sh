#!/usr/bin/env bash
# Makes sure the Debian packages that Тримелан needs are installed.
#   setup-debian.sh build   — to build and start the programs
#   setup-debian.sh test    — also what the test suites, benchmarks, fuzzers and the package check
#                             need
# As root it installs what is missing with apt-get; otherwise it prints the apt-get line and stops.
# It speaks Russian, as the programs do.
set -euo pipefail

build_packages=(
    g++ cmake ninja-build pkg-config dpkg-dev
    qt6-base-dev qt6-svg-dev qt6-translations-l10n
    libexpat1-dev
    fonts-dejavu-core
    libxlsxwriter-dev libzip-dev libfreexl-dev
)
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format clang-tidy
    python3-numpy
    xvfb xauth python3-xlib
    file man-db appstream lintian devscripts desktop-file-utils patchelf locales
    python3-openpyxl poppler-utils libreoffice-calc-nogui
)

wanted=("${build_packages[@]}")
if [[ "${1:-build}" == "test" ]]; then
    wanted+=("${test_packages[@]}")
fi

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

line="apt-get install -y ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
    echo "Для Тримелана нужны пакеты Debian. Установите их от имени root и запустите снова:" >&2
    echo "  apt-get update && $line" >&2
    exit 1
fi
echo "Устанавливаются пакеты: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
