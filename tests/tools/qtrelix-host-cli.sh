#!/usr/bin/env bash
# What a newcomer meets on qtrelix-host's command line: usage on request, one clear line on a mistake,
# and either library rendered from the same options.
# Usage: qtrelix-host-cli.sh HOST BUNDLE VST2_LIBRARY
set -u
host=$1
bundle=$2
library=$3
XDG_DATA_HOME=$(mktemp -d)
export XDG_DATA_HOME
trap 'rm -rf "$XDG_DATA_HOME"' EXIT
failures=0

expect() {  # expect NAME EXIT_CODE STDOUT_PATTERN STDERR_LINES -- ARGS...
  local name=$1 code=$2 pattern=$3 lines=$4
  shift 5
  local out err rc
  out=$("$host" "$@" 2>/tmp/qt-cli-err.$$)
  rc=$?
  err=$(cat /tmp/qt-cli-err.$$)
  rm -f /tmp/qt-cli-err.$$
  local ok=1
  [ "$rc" -eq "$code" ] || ok=0
  [[ "$out" =~ $pattern ]] || ok=0
  [ "$(printf '%s' "$err" | grep -c '')" -eq "$lines" ] || ok=0
  if [ "$ok" -eq 1 ]; then echo "ok   $name"; else echo "FAIL $name (exit $rc, stderr: $err)"; failures=$((failures + 1)); fi
}

expect "--help prints the usage" 0 "^usage: qtrelix-host" 0 -- --help
expect "no arguments print the usage" 0 "^usage: qtrelix-host" 0 --
expect "an unknown option is one line" 2 "^$" 1 -- "$bundle" --loud
expect "a missing bundle is one line" 1 "^$" 1 -- /nonexistent/QuorvaTrelix.vst3
expect "a bad block size is one line" 2 "^$" 1 -- "$bundle" --block 0
expect "an option without its value is one line" 2 "^$" 1 -- "$bundle" --rate
expect "the VST 2 library describes itself" 0 "VST 2 effect, version 10001" 0 -- "$library" --info --block 4096
expect "the VST 2 library renders with settings" 0 "rendered 96000 frames" 0 -- "$library" --set "Oversampling=Good (16x)" --set Input=6
expect "a refused setting is one line" 1 "^$" 1 -- "$library" --set Input=loud
exit "$failures"
