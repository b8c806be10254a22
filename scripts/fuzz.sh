#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, ASan + UBSan) and fuzzes each reader of outside
# data for a bounded time (FUZZ_SECONDS each, default 30) from small seed corpora made here: the
# state reader, the page's messages, the user preset files, the web-view protocol's lines and the
# VST 2 bank chunks, all at once. Fails on any crash.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-30}"
build=build/fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# Little-endian and big-endian 32-bit integers as printf escapes.
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
be32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((($1 >> 24) & 255)) $((($1 >> 16) & 255)) $((($1 >> 8) & 255)) $(($1 & 255)); }

names=("Positive knee width" "Negative knee width" "Link knee" "Positive ceiling" "Negative ceiling"
       "Link ceiling" "Input" "Output" "Link I/O" "Delta" "Bypass" "Oversampling")
values=(0.0 0.0 1.0 0.0 0.0 1.0 0.0 0.0 1.0 0.0 0.0 4.0)
params=""
for i in "${!names[@]}"; do
  params+="${params:+,}{\"name\":\"${names[$i]}\",\"value\":${values[$i]}}"
done
state="{\"params\":[$params],\"version\":\"1.0.1\"}"

seed_state_reader() {  # the first four bytes choose the start position; 8 selects position 0
  local start='\x08\x00\x00\x00'
  printf "$start$(le32 ${#state})%s" "$state" >"$1/default-state"
  printf "$start$(le32 2){}" >"$1/empty-object"
  local zero='\x00\x00\x00\x00\x00\x00\x00\x00' one='\x00\x00\x00\x00\x00\x00\xf0\x3f' four='\x00\x00\x00\x00\x00\x00\x10\x40'
  printf "$start$zero$zero$one$zero$zero$one$zero$zero$one$zero$zero$four" >"$1/plain-doubles"
}

seed_page_message() {
  printf '%s' '{"msg":"SPVFUI","paramIdx":3,"value":0.25}' >"$1/move"
  printf '%s' '{"msg":"BPCFUI","paramIdx":6}' >"$1/begin"
  printf '%s' '{"msg":"SAMFUI","msgTag":102,"ctrlTag":-1,"data":"zrHOsg=="}' >"$1/save-preset"
  printf '%s' '{"msg":"SAMFUI","msgTag":101,"ctrlTag":-1,"data":"zrHOsg=="}' >"$1/load-preset"
  printf '%s' '{"msg":"SAMFUI","msgTag":999,"ctrlTag":-1,"data":"eyJkYXJrIjoiMiJ9"}' >"$1/preferences"
  printf '%s' '{"msg":"SAMFUI","msgTag":-99,"ctrlTag":-1,"data":"eyJ4Ijo5MDAsInkiOjYwMH0="}' >"$1/resize"
  printf '%s' '{"msg":"SAMFUI","msgTag":100,"ctrlTag":-1,"data":"RW1wdHk="}' >"$1/factory-preset"
}

seed_program_file() {  # a user preset as the plug-in writes it, and the parameter-list kind
  local name='Empty\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  local header="CcnK$(be32 $((${#state} + 72)))FPCh$(be32 1)DeDo$(be32 10001)$(be32 12)$name"
  printf "$header$(be32 $((${#state} + 12)))tffp$(le32 65536)$(le32 ${#state})%s" "$state" >"$1/opaque"
  local half='\x3f\x00\x00\x00' list=""
  for _ in "${names[@]}"; do list+="$half"; done
  printf "CcnK$(be32 100)FxCk$(be32 1)DeDo$(be32 10000)$(be32 12)$name$list" >"$1/parameter-list"
}

seed_webview_protocol() {  # a chunk-size byte, then protocol lines of both directions
  printf '\x07%s\n%s\n' '{"op":"open","parent":42,"width":1080,"height":720}' \
    '{"op":"evaluate","script":"SPVFD(0, 0.500000)"}' >"$1/commands"
  printf '\x03%s\n%s\n' '{"op":"navigationCompleted","success":true}' \
    '{"op":"webMessage","json":"{\"msg\":\"SPVFUI\",\"paramIdx\":3,\"value\":0.25}"}' >"$1/events"
}

seed_bank_chunk() {  # a bank as the VST 2 library writes it, and one slot unfilled
  printf "tffp$(le32 65536)$(le32 5)Empty$(le32 1)$(le32 ${#state})%s" "$state" >"$1/one-program"
  printf "tffp$(le32 65536)$(le32 5)empty$(le32 0)" >"$1/unfilled"
}

# Fuzzes one reader for the bounded time; the run's log stays beside its corpus.
fuzz_target() {
  local target="$1" dir="$build/fuzz-$1"
  rm -rf "$dir/seeds"
  mkdir -p "$dir/seeds" "$dir/corpus" "$dir/artifacts"
  "seed_$target" "$dir/seeds"
  "$build/fuzz/qt_fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/" "$dir/corpus" "$dir/seeds" >"$dir/run.log" 2>&1
}

# All readers at once: the bound is then the whole run's, whatever the machine's core count.
targets=(state_reader page_message program_file webview_protocol bank_chunk)
pids=()
for target in "${targets[@]}"; do
  fuzz_target "$target" &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  log="$build/fuzz-$target/run.log"
  echo "--- $target"
  if wait "${pids[$i]}"; then
    grep -E '^(Done|stat::number_of_executed_units)' "$log"
  else
    tail -n 80 "$log"
    echo "the $target fuzzer failed; the input is in $build/fuzz-$target/artifacts/" >&2
    failed=1
  fi
done
exit "$failed"
