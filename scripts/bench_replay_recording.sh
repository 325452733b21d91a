#!/bin/sh
# The cost of replay recording per field: host-test headless for 3000
# fields with recording off and on, alternating, five times each; prints
# the user+system CPU seconds of each run. Usage:
#   scripts/bench_replay_recording.sh <release host-test> <LoROM test image>
set -eu
exe=$1
image=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[Graphics]\nMode7Enabled = 0\n[Sound]\nEnableAudio = 0\n' > "$work/t.ini"
cd "$work"
for i in 1 2 3 4 5; do
  for mode in 0 1; do
    rm -rf rep
    /usr/bin/time -f "record=$mode cpu=%U+%S wall=%e" env QUILLON_REPLAY_RECORD=$mode QUILLON_REPLAY_DIR="$work/rep" \
      SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$exe" --config t.ini --capture-wav a.wav --exit-at-frame 3000 \
      "$image" 2>&1 >/dev/null | grep '^record='
  done
done
