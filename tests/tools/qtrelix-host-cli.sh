#!/usr/bin/env bash
# What a newcomer meets on qtrelix-host's command line: usage on request, one clear line on a mistake
# that says what is wrong, and either library rendered from the same options.
# Usage: qtrelix-host-cli.sh HOST BUNDLE VST2_LIBRARY
set -u
host=$1
bundle=$2
library=$3
XDG_DATA_HOME=$(mktemp -d)
export XDG_DATA_HOME
files=$XDG_DATA_HOME
trap 'rm -rf "$XDG_DATA_HOME"' EXIT
failures=0

# expect NAME EXIT_CODE STDOUT_PATTERN STDERR_PATTERN -- ARGS...
# Standard error is one line matching STDERR_PATTERN, or nothing when that is "^$".
expect() {
  local name=$1 code=$2 pattern=$3 errpattern=$4
  shift 5
  local out err rc lines
  out=$("$host" "$@" 2>"$files/stderr")
  rc=$?
  err=$(cat "$files/stderr")
  lines=$(printf '%s' "$err" | grep -c '')
  local ok=1
  [ "$rc" -eq "$code" ] || ok=0
  [[ "$out" =~ $pattern ]] || ok=0
  [[ "$err" =~ $errpattern ]] || ok=0
  if [ "$errpattern" = "^$" ]; then [ "$lines" -eq 0 ] || ok=0; else [ "$lines" -eq 1 ] || ok=0; fi
  if [ "$ok" -eq 1 ]; then echo "ok   $name"; else echo "FAIL $name (exit $rc, stdout: $out, stderr: $err)"; failures=$((failures + 1)); fi
}

# A 16-bit PCM WAV file of 480 silent frames: wav PATH CHANNELS
wav() {
  local bytes=$((480 * $2 * 2))
  le() { local i; for ((i = 0; i < $2; i++)); do printf "\\x$(printf %02x $(($1 >> (8 * i) & 255)))"; done; }
  { printf RIFF; le $((36 + bytes)) 4; printf 'WAVEfmt '; le 16 4; le 1 2; le "$2" 2; le 48000 4
    le $((48000 * $2 * 2)) 4; le $(($2 * 2)) 2; le 16 2; printf data; le "$bytes" 4; head -c "$bytes" /dev/zero; } >"$1"
}
wav "$files/six.wav" 6
wav "$files/eight.wav" 8
"$host" "$bundle" --input "$files/eight.wav" --mono --save-state "$files/state" >/dev/null
head -c -6 "$files/state" >"$files/cut-state"

expect "--help prints the usage" 0 "^usage: qtrelix-host" "^$" -- --help
expect "no arguments print the usage" 0 "^usage: qtrelix-host" "^$" --
expect "an unknown option is one line" 2 "^$" "unknown option --loud" -- "$bundle" --loud
expect "a missing bundle is one line" 1 "^$" "no plug-in at" -- /nonexistent/QuorvaTrelix.vst3
expect "a bad block size is one line" 2 "^$" "--block needs" -- "$bundle" --block 0
expect "an option without its value is one line" 2 "^$" "--rate needs a value" -- "$bundle" --rate
expect "--input with --test-signal is a usage error" 2 "^$" "two sources" -- "$bundle" --input "$files/six.wav" --test-signal
expect "--set without = is a usage error" 2 "^$" "--set needs NAME=TEXT, not Input$" -- "$bundle" --set Input
expect "a missing output folder fails before rendering" 1 "^$" "cannot write $files/none/out.wav: there is no folder" -- "$bundle" --output "$files/none/out.wav"
expect "a missing state folder fails before rendering" 1 "^$" "there is no folder" -- "$library" --save-state "$files/none/state"
expect "a 6-channel file is refused" 1 "^$" "six.wav has 6 channels; the effect takes 1 or 2" -- "$bundle" --input "$files/six.wav"
expect "--mono takes the first of 8 channels" 0 "rendered 480 frames x 1 channel" "^$" -- "$bundle" --input "$files/eight.wav" --mono
expect "a missing state file cannot be read" 1 "^$" "cannot read $files/none: No such file" -- "$bundle" --load-state "$files/none"
expect "a state the plug-in refuses is one line" 1 "^$" "the plug-in refused the state in $files/cut-state" -- "$bundle" --load-state "$files/cut-state"
expect "the VST 2 library describes itself" 0 "VST 2 effect, version 10001" "^$" -- "$library" --info --block 4096
expect "the VST 2 library renders with settings" 0 "rendered 96000 frames" "^$" -- "$library" --set "Oversampling=Good (16x)" --set Input=6
for plugin in "$library" "$bundle"; do
  expect "$(basename "$plugin"): a text that is no value says what the parameter takes" 1 "^$" \
    'cannot set Input to "abc": it takes a number from -15.0 to 15.0 dB$' -- "$plugin" --set Input=abc
  expect "$(basename "$plugin"): an unknown name lists the parameters" 1 "^$" \
    'no parameter is named "Nonexistent"; the parameters are Positive knee width, .*, Oversampling' -- "$plugin" --set Nonexistent=1
  expect "$(basename "$plugin"): a choice that does not exist lists the choices" 1 "^$" \
    'it takes one of None, Good \(16x\), Optimal \(32x\), Insane \(256x\), Auto$' -- "$plugin" --set "Oversampling=Bogus"
  expect "$(basename "$plugin"): a number beyond the range is clamped and said so" 0 "rendered" \
    'Input 999 is beyond its range: set to 15.0 dB$' -- "$plugin" --set Input=999 --set Oversampling=None
done
exit "$failures"
