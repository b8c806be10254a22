#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, ASan + UBSan) and fuzzes the state reader for
# a bounded time (FUZZ_SECONDS, default 60) from a small seed corpus made here. Fails on any crash.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
build=build/fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

seeds="$build/fuzz-seeds"
corpus="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$artifacts"

# Every seed starts with the start-position field; 8 selects position 0.
start='\x08\x00\x00\x00'

# A state text: its length as a little-endian int32, then the text.
state_text() {
  local text="$1" n=${#1}
  printf "$start"
  printf "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $(((n >> 8) & 255)))\\x00\\x00"
  printf '%s' "$text"
}

names=("Positive knee width" "Negative knee width" "Link knee" "Positive ceiling" "Negative ceiling"
       "Link ceiling" "Input" "Output" "Link I/O" "Delta" "Bypass" "Oversampling")
values=(0.0 0.0 1.0 0.0 0.0 1.0 0.0 0.0 1.0 0.0 0.0 4.0)
params=""
for i in "${!names[@]}"; do
  params+="${params:+,}{\"name\":\"${names[$i]}\",\"value\":${values[$i]}}"
done
state_text "{\"params\":[$params],\"version\":\"1.0.1\"}" >"$seeds/default-state"
state_text '{}' >"$seeds/empty-object"

# The plain form: the twelve defaults as little-endian doubles.
zero='\x00\x00\x00\x00\x00\x00\x00\x00'
one='\x00\x00\x00\x00\x00\x00\xf0\x3f'
four='\x00\x00\x00\x00\x00\x00\x10\x40'
printf "$start$zero$zero$one$zero$zero$one$zero$zero$one$zero$zero$four" >"$seeds/plain-doubles"

log="$build/fuzz-state-reader.log"
if ! "$build/fuzz/qt_fuzz_state_reader" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$corpus" "$seeds" >"$log" 2>&1; then
  tail -n 80 "$log"
  echo "the state reader fuzzer failed; the input is in $artifacts/" >&2
  exit 1
fi
grep -E '^(Done|stat::)' "$log"
