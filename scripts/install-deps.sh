#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests, the fuzzers and the game need.
# Idempotent: packages already present are left alone; apt runs only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build git
  libsdl2-dev libmpg123-dev libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev libsqlite3-dev libpcre2-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libstb-dev
  xvfb xauth x11-utils xdotool libgl1-mesa-dri libegl1 libgles2 mesa-utils
  fonts-noto-core fonts-noto-cjk fonts-dejavu-core
  python3 openssl
  clang libclang-rt-14-dev clang-format
  fluidsynth fluid-soundfont-gm lame sox libsox-fmt-mp3
  openttd-openmsx imagemagick
  libkissfft-dev
  libharfbuzz-dev libfreetype-dev libfribidi-dev libunibreak-dev libthai-dev fonts-font-awesome fonts-materialdesignicons-webfont fonts-symbola
  nginx
  postgresql libpq-dev
  python3-mido
  sqlite3
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
