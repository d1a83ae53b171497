#!/usr/bin/env bash
# The set-up commands share build/: tools/build.sh gives only a fresh folder
# the caller's settings, so ./run.sh after ./test.sh (or the reverse) does
# not reconfigure the tree and compile it all again. cmake is replaced by a
# recorder here: what matters is the arguments it is called with.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/tools" "$work/bin"
cp "$source_dir/tools/build.sh" "$work/tree/tools/"
cat > "$work/bin/cmake" <<'RECORDER'
#!/usr/bin/env bash
echo "$*" >> "$CMAKE_CALLS"
RECORDER
chmod +x "$work/bin/cmake"
export PATH="$work/bin:$PATH" CMAKE_CALLS="$work/calls"

fail() { echo "$1"; cat "$work/calls"; exit 1; }

# A fresh folder takes the caller's settings.
"$work/tree/tools/build.sh" -DQT40_WERROR=ON > /dev/null
grep -q -- "-DQT40_WERROR=ON" "$work/calls" || fail "a fresh build folder did not get the caller's settings"

# A configured one keeps its own, whatever the caller passes.
mkdir -p "$work/tree/build"
printf 'QT40_WERROR:BOOL=ON\n' > "$work/tree/build/CMakeCache.txt"
: > "$work/calls"
out=$("$work/tree/tools/build.sh" -DQT40_WERROR=OFF)
grep -q -- "QT40_WERROR=OFF" "$work/calls" && fail "a configured build folder was given other settings"
grep -q -- "--build build" "$work/calls" || fail "the configured folder was not built"
[[ $out == *"QT40_WERROR=ON"* ]] || fail "the kept setting was not told: $out"
echo "build/ is reused as configured"
