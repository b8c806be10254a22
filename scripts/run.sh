#!/usr/bin/env bash
# Sets up a fresh machine, builds everything in Release and shows what was built.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

echo
echo "Built libraries:"
find build/release -name 'libqt_*.a' -printf '  %p (%s bytes)\n' | sort
