#!/usr/bin/env bash
# Configures and builds the tree into build/ (Ninja); further arguments go
# to the configuration (./test.sh passes -DQT40_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build
