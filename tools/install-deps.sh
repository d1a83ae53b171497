#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need;
# only what is missing, so a second run costs nothing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  clang-14 llvm-14 libclang-rt-14-dev
  libwxgtk3.2-dev libmodbus-dev libserialport-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdg-utils socat mbpoll ser2net python3 python3-pymodbus python3-serial-asyncio
  imagemagick time locales strace
  lintian desktop-file-utils appstream xdotool x11-utils man-db openbox
  nlohmann-json3-dev python3-jsonschema
  gettext
  libgit2-dev libssl-dev git systemd
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Some tests run under a German locale to prove that device texts and files
# never depend on it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $sudo sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  $sudo locale-gen >/dev/null
fi
