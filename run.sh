#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the desktop program
# when a display is there, else the same job without a window.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
tools/build.sh -DQT40_WERROR=OFF
bin=build/bin
if [[ -n ${DISPLAY:-} && -x $bin/QT40_new ]]; then
  exec "$bin/QT40_new" "$@"
fi
if [[ -x $bin/qt40 ]]; then
  "$bin/qt40" upload --port SIM demo.bdg --force
  exec "$bin/qt40" show demo.bdg
fi
echo "No display: the desktop program needs one (try xvfb-run ./run.sh)." >&2
exit 1
