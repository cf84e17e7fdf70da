#!/usr/bin/env bash
# Makes the shipped year files data/calendars/ru/YE<year>.cnv again from the production
# calendars in data/calendars/ru/xml/, with the program's own import into an empty folder.
#   scripts/make-calendars.sh [TRIMELAN-CLI]    (default: build/dev/cli/trimelan-cli)
# A test checks that the shipped files are exactly what this gives.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=${1:-build/dev/cli/trimelan-cli}
if [[ ! -x "$cli" ]]; then
    echo "Нет программы $cli: сначала соберите её (cmake --build --preset dev)." >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for xml in data/calendars/ru/xml/*.xml; do
    "$cli" holiday import "$xml" --data-dir "$work"
done
rm -f data/calendars/ru/YE*.cnv
cp "$work"/YE*.cnv data/calendars/ru/
ls data/calendars/ru/YE*.cnv
