#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: when everything is
# present it only runs one dpkg query and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libdeflate-dev libssl-dev openssl nlohmann-json3-dev libsimdjson-dev libpugixml-dev
  libcurl4-openssl-dev libsdl2-dev libimgui-dev libstb-dev libfontconfig-dev
  libcpp-httplib-dev libmicrohttpd-dev libsqlite3-dev sqlite3
  libpq-dev postgresql
  fonts-wqy-microhei
  fonts-dejavu-core
  fonts-symbola fonts-lohit-gujr fonts-lohit-orya fonts-sil-nuosusil
  xvfb xdotool imagemagick
  python3 clang-format
  clang libclang-rt-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
