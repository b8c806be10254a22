#!/usr/bin/env bash
# Runs ardour-session.lua against a built bundle in a private home, so Ardour's plug-in cache,
# configuration and our per-user folder start empty and nothing of the user's is touched.
# Usage: run-ardour-session.sh BUNDLE WORK_DIR
set -euo pipefail
bundle=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work/home/.vst3"
cp -r "$bundle" "$work/home/.vst3/"
# Ardour keeps its scan cache's time in whole seconds and treats a module newer than that as unscanned.
find "$work/home/.vst3" -exec touch -d "1 minute ago" {} +
export HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_DATA_HOME="$work/home/.local/share"

# Ardour indexes VST 3 bundles with its own scanner before a session can use them.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$HOME/.vst3/$(basename "$bundle")"
QT_SESSION_DIR="$work/session" ardour7-lua "$here/ardour-session.lua"
