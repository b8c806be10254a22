#!/usr/bin/env bash
# Installs what building and testing need on a fresh Debian machine; quiet and idempotent.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libhwy-dev
  nlohmann-json3-dev juce-modules-source-data libsndfile1-dev pkg-config libxcb1-dev locales
  chromium ardour
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxtst-dev libpng-dev xvfb
  libfreetype-dev libjpeg-dev zlib1g-dev
)
# Node may come from another package that bundles npm; ask Debian only for what is absent.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ -f package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
