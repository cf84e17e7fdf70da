#!/usr/bin/env bash
# The start-up of one calculation: `trimelan-cli calc` against `date -d` doing the same date
# arithmetic, side by side in one hyperfine run, 30 runs each; prints the medians and the ratio.
# Give more trimelan-cli programs (an older build, say) to put them in the same run.
#
# Usage: bench/calc_vs_date.sh PATH-TO-trimelan-cli [MORE-trimelan-cli...]
set -euo pipefail
command -v hyperfine >/dev/null || { echo "нужна программа hyperfine" >&2; exit 1; }

data="$(mktemp -d "${TMPDIR:-/tmp}/trimelan-calc-XXXXXX")"
json="$data/runs.json"
trap 'rm -rf "$data"' EXIT

runs=()
for cli in "$@"; do
    runs+=("$cli calc --data-dir $data --date1 01.01.2001 --count 10")
done
runs+=("date -d '2001-01-01 +10 days'")

hyperfine -N --warmup 10 --runs 30 --export-json "$json" "${runs[@]}" >/dev/null
python3 - "$json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
date = results[-1]["median"]
for r in results:
    print(f"{r['median'] * 1000:7.2f} ms  {r['median'] / date:5.2f}x date  {r['command']}")
PY
