#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole tree with
# window tests under Xvfb, then the file and frame readers again under
# AddressSanitizer/UBSan with their fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
# Warnings are errors here and in CI only.
tools/build.sh -DQT40_WERROR=ON
jobs=$(nproc)
(cd build && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs")

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DQT40_GUI=OFF -DQT40_FUZZ=ON -DQT40_WERROR=ON >/dev/null
cmake --build build-asan
(cd build-asan && ctest --output-on-failure -j "$jobs" -L asan)
