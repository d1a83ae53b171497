#!/usr/bin/env bash
# Configures and builds the tree into build/ (Ninja). The arguments are the
# configuration of a fresh build folder (./test.sh passes -DQT40_WERROR=ON,
# ./run.sh -DQT40_WERROR=OFF); a folder configured before keeps what it has,
# so that either set-up command reuses the other's build instead of
# compiling the whole tree again for a changed flag.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -f build/CMakeCache.txt ]]; then
  werror=$(sed -n 's/^QT40_WERROR:BOOL=//p' build/CMakeCache.txt)
  echo "build/ keeps its configuration (QT40_WERROR=${werror:-OFF}); remove build/ to configure it afresh."
  cmake -S . -B build >/dev/null
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
cmake --build build
