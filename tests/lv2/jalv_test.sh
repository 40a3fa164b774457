#!/usr/bin/env bash
# jalv, the LV2 host for JACK, runs Tarnwell.lv2 on JACK's dummy backend (a
# server of its own, started and stopped here): it lists the presets and the
# controls, and the meter ports move while jack_simple_client's tone plays
# into the plug-in.
# Usage: jalv_test.sh LV2_PATH [VARIABLE=VALUE...]
# The variables are set for jalv only (the sanitizers' runtimes, where the
# plug-in is built with them).
set -euo pipefail
export LV2_PATH="$1:/usr/lib/lv2"
read -r -a jalv_env <<<"${2:-}"
export JACK_DEFAULT_SERVER="tarnwell-lv2-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
work=$(mktemp -d)
pids=()
finish() {
  exec 3>&-
  # The clients first, the server last.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*"; echo "--- jalv printed:"; cat "$work/jalv.out"; exit 1; }

jackd --no-realtime -d dummy -r 44100 -p 512 >"$work/jackd.log" 2>&1 &
pids+=($!)
jack_wait -w -t 10 >/dev/null 2>&1 || { cat "$work/jackd.log"; echo "FAIL: jackd did not start"; exit 1; }

mkfifo "$work/commands"
# Line-buffered, so that each answer can be read as it comes.
env "${jalv_env[@]}" stdbuf -oL jalv -n tarnwell -x urn:quillmoor:tarnwell <"$work/commands" >"$work/jalv.out" 2>&1 &
pids+=($!)
exec 3>"$work/commands"

# What jalv prints in answer to one console command.
ask() {
  local from
  from=$(stat -c %s "$work/jalv.out")
  echo "$1" >&3
  sleep 0.4
  tail -c +"$((from + 1))" "$work/jalv.out"
}
monitor() { ask monitors | sed -n "s/^[> ]*$1 = //p"; }

for _ in $(seq 50); do jack_lsp 2>/dev/null | grep -q '^tarnwell:in_l$' && break; sleep 0.1; done
jack_lsp 2>/dev/null | grep -q '^tarnwell:in_l$' || fail "the plug-in's ports did not appear"

presets=$(ask presets)
for name in "Metal Room" "Dark & Long" "Extra Crispy" "Mr. Smoothy" "Freeze Me" "Full Monty" \
  "Rotten To The Core" "Ambience" "Vocal Air" "Sprinklers"; do
  grep -qF "($name)" <<<"$presets" || fail "preset $name not listed"
done
controls=$(ask controls)
for symbol in predelay predelay_sw room_size mode lp_filter hp_filter hp_reson bit_rot bit_rot_sw \
  in_level input_sw wet_level wet_sw dry_level dry_sw midi_hold_sw midi_size_sw midi_level_sw; do
  grep -qE "^[> ]*$symbol = " <<<"$controls" || fail "control $symbol not listed"
done
grep -qE "^[> ]*lp_filter = 1581\.1" <<<"$controls" || fail "lp_filter not at its default in hertz"

silent=$(monitor input_peak_l)
[ "$silent" = "0.000000" ] || fail "input peak $silent before any sound"

jack_simple_client >"$work/tone.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do jack_lsp 2>/dev/null | grep -q '^jack_simple_client:output2$' && break; sleep 0.1; done
jack_connect jack_simple_client:output1 tarnwell:in_l
jack_connect jack_simple_client:output2 tarnwell:in_r

# The wet peaks change from one reading to the next as the reverb builds up.
readings=()
for _ in 1 2 3; do readings+=("$(monitor input_peak_l) $(monitor wet_peak_l)"); sleep 0.2; done
echo "input and wet peaks while the tone plays: ${readings[*]}"
for reading in "${readings[@]}"; do
  read -r input wet <<<"$reading"
  awk -v v="$input" 'BEGIN { exit !(v > 0) }' || fail "input peak $input while the tone plays"
done
[ "${readings[0]#* }" != "${readings[1]#* }" ] || [ "${readings[1]#* }" != "${readings[2]#* }" ] ||
  fail "the wet meter does not move: ${readings[*]}"
echo "jalv: presets, controls and moving meters"
