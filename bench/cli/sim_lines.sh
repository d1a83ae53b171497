# Sourced by the whole-process benchmarks: simulated lines and timing.
# Expects $bin (the programs) and $work (a scratch folder); sets the clean-up
# of both on exit and points the settings into $work.
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config

# Starts mu50sim with the arguments; its pseudo-terminal goes into $served.
# Not run in a subshell, so that the simulator's pid stays for the clean-up.
serve() {
  local out=$work/sim${#pids[@]}.out
  "$bin/mu50sim" --pty "$@" >"$out" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do
    [[ -s $out ]] && break
    sleep 0.05
  done
  served=$(head -n 1 "$out")
}

seconds() {  # runs the command, prints its wall time in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
