#!/usr/bin/env bash
# Whole-process figures of the fleet commands against mu50sim on
# pseudo-terminals (unpaced): a scan of 100 addresses (0-99, ISO 1745) with 3
# devices present at the default time-out, and a backup of two lines with 3
# devices each in one run against the same two lines backed up one after the
# other (their ratio).
#
# usage: bench/cli/fleet_bench.sh [BIN_DIR]     (default: build/bin)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../../build/bin}" && pwd)
for program in qt40 mu50sim; do
  [[ -x $bin/$program ]] || { echo "missing $bin/$program (build first)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/qt40-fleet-bench-XXXXXX)
# shellcheck source=bench/cli/sim_lines.sh
source "$here/sim_lines.sh"

serve --devices 3,7,12 --blocks 20
line_a=$served
serve --devices 4,8,13 --blocks 20
line_b=$served

scan=$(seconds "$bin/qt40" scan --port "$line_a" --protocol iso1745)
printf 'scan of 100 addresses, 3 devices, time-out 100 ms: %.2f s\n' "$scan"

mkdir -p "$work/both" "$work/a" "$work/b"
addresses=(--protocol iso1745 --addresses 0-15)
both=$(seconds "$bin/qt40" backup --port "$line_a" --port "$line_b" "${addresses[@]}" "$work/both")
one=$(seconds "$bin/qt40" backup --port "$line_a" "${addresses[@]}" "$work/a")
two=$(seconds "$bin/qt40" backup --port "$line_b" "${addresses[@]}" "$work/b")
serial=$(awk -v a="$one" -v b="$two" 'BEGIN { print a + b }')
printf 'backup of two lines, 3 devices each (addresses 0-15): together %.2f s, one after the other %.2f s, ratio %.2f\n' \
  "$both" "$serial" "$(awk -v a="$both" -v b="$serial" 'BEGIN { print a / b }')"
