#!/usr/bin/env bash
# Installs, only when missing, every Debian package the program, its tests and
# its benchmarks need. Safe to run again: a complete machine installs nothing.
set -euo pipefail

packages=(
  cmake g++ ninja-build ccache pkg-config
  libgtest-dev googletest libbenchmark-dev
  libexpat1-dev zlib1g-dev nettle-dev
  qtbase5-dev libqt5opengl5-dev libqt5xmlpatterns5-dev qtmultimedia5-dev
  libqt5multimedia5-plugins gstreamer1.0-plugins-good qt5-image-formats-plugins
  libgl1-mesa-dri libgl-dev libglu1-mesa-dev
  xvfb xauth imagemagick fonts-liberation2 locales poppler-utils
  clang libclang-rt-14-dev libminizip-dev libxml2-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The tests check that numbers in texts keep their decimal point on a desktop
# whose locale writes a decimal comma, and that a document saves alike under
# the French desktop locale: that needs both locales.
ensure_test_locales() {
  local name
  for name in de_DE fr_FR; do
    if ! locale -a 2>/dev/null | grep -qi "^${name}\.utf-\?8\$"; then
      $SUDO localedef -i "$name" -f UTF-8 "$name.UTF-8" || echo "setup: could not build the $name.UTF-8 locale" >&2
    fi
  done
}

# The SCORM package test runs the launch page in node against a SCORM run-time
# (jsdom, scorm-again from npm). Optional: without node the test is skipped,
# and a failed install only says so.
install_node_modules() {
  local folder
  folder="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/node"
  if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 &&
     [ ! -d "$folder/node_modules/jsdom" -o ! -d "$folder/node_modules/scorm-again" ]; then
    npm install --prefix "$folder" --no-audit --no-fund --loglevel=error >/dev/null 2>&1 ||
      echo "setup: could not install the node modules of the SCORM test (it will be skipped)" >&2
  fi
}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -eq 0 ]; then
  ensure_test_locales
  install_node_modules
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
for attempt in 1 2 3; do
  if $SUDO apt-get -o DPkg::Lock::Timeout=300 update -qq &&
     $SUDO apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}"; then
    ensure_test_locales
    install_node_modules
    exit 0
  fi
  echo "setup: apt-get failed (attempt $attempt), retrying" >&2
  sleep 5
done
exit 1
