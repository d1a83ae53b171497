#!/usr/bin/env bash
# Whole-process figures of a backup of 3 lines x 3 devices (mu50sim on
# pseudo-terminals, unpaced) without and with --archive: the archive's first
# run (every device new, one commit) and a second run (all unchanged, no
# commit), each against the plain backup (their ratio). Each figure is the
# median of RUNS runs.
#
# usage: bench/cli/archive_bench.sh [BIN_DIR] [RUNS]   (default: build/bin, 5)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../../build/bin}" && pwd)
runs=${2:-5}
for program in qt40 mu50sim; do
  [[ -x $bin/$program ]] || { echo "missing $bin/$program (build first)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/qt40-archive-bench-XXXXXX)
# shellcheck source=bench/cli/sim_lines.sh
source "$here/sim_lines.sh"

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ports=()
for devices in 1,2,3 4,5,6 7,8,9; do
  serve --devices "$devices" --blocks 20
  ports+=(--port "$served")
done
options=("${ports[@]}" --protocol iso1745 --addresses 1-9)

plain=() first=() again=()
for run in $(seq "$runs"); do
  plain+=("$(seconds "$bin/qt40" backup "${options[@]}" "$work/plain$run")")
  first+=("$(seconds "$bin/qt40" backup "${options[@]}" --archive "$work/archive$run" "$work/first$run")")
  again+=("$(seconds "$bin/qt40" backup "${options[@]}" --archive "$work/archive$run" "$work/again$run")")
done
p=$(median "${plain[@]}") f=$(median "${first[@]}") a=$(median "${again[@]}")
printf 'backup of 3 lines x 3 devices (median of %d): plain %.2f s; --archive, all new %.2f s (ratio %.2f); --archive, all unchanged %.2f s (ratio %.2f)\n' \
  "$runs" "$p" "$f" "$(awk -v x="$f" -v y="$p" 'BEGIN { print x / y }')" "$a" "$(awk -v x="$a" -v y="$p" 'BEGIN { print x / y }')"
