#!/usr/bin/env bash
# Sets up a fresh machine, builds everything in Release, installs the VST 3 bundle in ~/.vst3 and the
# VST 2 library in ~/.vst, and renders the built-in test signal through the installed bundle with our
# command-line host.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
cmake --install build/release

bundle="${HOME}/.vst3/QuorvaTrelix.vst3"
echo
echo "Installed ${bundle} and ${HOME}/.vst/QuorvaTrelix-vst2.so"
build/release/tools/host/qtrelix-host "$bundle" --info --set "Input=6" --set "Positive knee width=3" \
  --output build/release/rendered.wav
