#!/usr/bin/env bash
# Whole-process figures of one upload with qt40: a generated device with 1950
# occupied slots, operating version 31, served unpaced by mu50sim on a
# pseudo-terminal. Prints the requests, the bytes on the wire, the wall time,
# the peak memory, and the wall time against the wire time of the same bytes
# at 19200 baud (7E1: 10 bits per character).
#
# usage: bench/cli/upload_bench.sh [BIN_DIR]     (default: build/bin)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../../build/bin}" && pwd)
for program in qt40 mu50sim; do
  [[ -x $bin/$program ]] || { echo "missing $bin/$program (build first)" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (package time)" >&2; exit 1; }

work=$(mktemp -d /tmp/qt40-bench-XXXXXX)
sim_pid=""
cleanup() {
  [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config

"$bin/mu50sim" --pty --blocks 1950 --op-version -1 >"$work/sim.out" 2>/dev/null &
sim_pid=$!
for _ in $(seq 100); do
  [[ -s $work/sim.out ]] && break
  sleep 0.05
done
pty=$(head -n1 "$work/sim.out")
[[ -n $pty ]] || { echo "mu50sim did not start" >&2; exit 1; }

# Pass 1, traced: every frame in both directions, to count requests and bytes.
"$bin/qt40" upload --port "$pty" --protocol iso1745 --force --trace "$work/traced.bdg" \
  </dev/null 2>"$work/trace.txt" >/dev/null
# Pass 2, timed: the same upload without the trace.
start=$(date +%s.%N)
/usr/bin/time -v -o "$work/time.txt" "$bin/qt40" upload --port "$pty" --protocol iso1745 --force \
  "$work/timed.bdg" </dev/null >/dev/null 2>"$work/timed.err"
end=$(date +%s.%N)

# A traced byte is one printable character or one <XX>.
read -r requests bytes < <(awk '
  / -> | <- / {
    frame = $0; sub(/^[^ ]+ (->|<-) /, "", frame)
    n = gsub(/<[0-9A-F][0-9A-F]>/, "", frame)
    total += n + length(frame)
    if ($2 == "->") sent++
  }
  END { print sent + 0, total + 0 }' "$work/trace.txt")
peak_kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time.txt")
cpu=$(awk -F: '/User time|System time/ { gsub(/ /, "", $2); sum += $2 } END { print sum + 0 }' "$work/time.txt")

awk -v requests="$requests" -v bytes="$bytes" -v start="$start" -v end="$end" -v peak_kb="$peak_kb" -v cpu="$cpu" '
BEGIN {
  wall = end - start
  wire = bytes * 10 / 19200
  printf "requests:                 %d\n", requests
  printf "bytes on the wire:        %d\n", bytes
  printf "wall time:                %.3f s\n", wall
  printf "CPU time of qt40:         %.3f s\n", cpu
  printf "wire time at 19200 baud:  %.3f s\n", wire
  printf "wall / wire:              %.3f %%\n", (wire > 0 ? 100 * wall / wire : 0)
  if (requests > 0) {
    printf "per request: software %.3f ms, wire %.3f ms\n", 1000 * wall / requests, 1000 * wire / requests
  }
  printf "peak memory:              %.1f MB\n", peak_kb / 1024
  ok_time = wire > 0 && wall <= 0.01 * wire
  ok_mem = peak_kb < 20 * 1024
  printf "target software <= 1%% of wire time: %s\n", ok_time ? "met" : "MISSED"
  printf "target peak memory < 20 MB:         %s\n", ok_mem ? "met" : "MISSED"
}'
