#!/usr/bin/env bash
# Runs ardour-session.lua against a built plug-in in a private home, so Ardour's plug-in cache,
# configuration and our per-user folder start empty and nothing of the user's is touched.
# PLUGIN is the VST 3 bundle (QuorvaTrelix.vst3) or the VST 2 library (QuorvaTrelix-vst2.so).
# Usage: run-ardour-session.sh PLUGIN WORK_DIR
set -euo pipefail
plugin=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)

case "$plugin" in
  # Ardour looks for VST 2 libraries only in the folders LXVST_PATH names (or its preferences do).
  *.so) folder="$work/home/.vst" type=LXVST scanner=ardour-vst-scanner; export LXVST_PATH="$folder" ;;
  *) folder="$work/home/.vst3" type=VST3 scanner=ardour-vst3-scanner ;;
esac

rm -rf "$work"
mkdir -p "$folder"
cp -r "$plugin" "$folder/"
# Ardour keeps its scan cache's time in whole seconds and treats a module newer than that as unscanned.
find "$folder" -exec touch -d "1 minute ago" {} +
export HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_DATA_HOME="$work/home/.local/share"

# Ardour indexes plug-ins with its own scanner, one per format, before a session can use them.
LD_LIBRARY_PATH=/usr/lib/ardour7 "/usr/lib/ardour7/$scanner" -f -q "$folder/$(basename "$plugin")"
QT_SESSION_DIR="$work/session" QT_PLUGIN_TYPE="$type" ardour7-lua "$here/ardour-session.lua"
