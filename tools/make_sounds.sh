#!/bin/sh
# Makes the move sounds in data/ from synthesised tones: short wooden clicks for moves, a
# low buzz for a wrong move and soft chimes for check and mate. Needs sox with its MP3 and
# Ogg Vorbis formats (Debian: sox libsox-fmt-all).
set -eu
out="${1:-$(dirname "$0")/../data}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A click: a short burst of filtered noise with a fast decay, over a low knock.
click() { # name, knock frequency
    sox -q -n -r 44100 -c 1 "$tmp/noise.wav" synth 0.06 brownnoise fade q 0.002 0.06 0.055 \
        highpass 300 lowpass 3000
    sox -q -n -r 44100 -c 1 "$tmp/knock.wav" synth 0.09 sine "$2" fade q 0.002 0.09 0.085
    sox -q -m "$tmp/noise.wav" "$tmp/knock.wav" -r 44100 -c 1 "$tmp/$1.wav" norm -3
}

click move 180
click second 150
sox -q "$tmp/move.wav" -C 4 "$out/1piece.ogg"
# Two pieces: two clicks close together.
sox -q "$tmp/move.wav" "$tmp/gap.wav" pad 0 0.04
sox -q "$tmp/gap.wav" "$tmp/second.wav" -C 4 "$out/2pieces.ogg"

# Capture: a heavier click.
click capture 120
sox -q "$tmp/capture.wav" "$tmp/capture2.wav" gain -6 bass +6 norm -3
sox -q "$tmp/capture2.wav" -C 128 "$out/capture.mp3"

# Check: two rising soft tones.
sox -q -n -r 44100 -c 1 "$tmp/check.wav" synth 0.12 sine 660 : synth 0.16 sine 880 \
    fade q 0.01 0.28 0.1 gain -8
sox -q "$tmp/check.wav" -C 128 "$out/check.mp3"

# Mate: a short major chord that fades out.
sox -q -n -r 44100 -c 1 "$tmp/mate.wav" synth 0.7 pluck 523.25 pluck 659.25 pluck 783.99 \
    fade q 0.005 0.7 0.5 gain -6
sox -q "$tmp/mate.wav" -C 128 "$out/checkmate.mp3"

# Wrong move: a low, short double buzz.
sox -q -n -r 44100 -c 1 "$tmp/wrong.wav" synth 0.09 square 110 : synth 0.05 sine 0 : \
    synth 0.12 square 98 gain -12 lowpass 900 fade q 0.005 0.26 0.06
sox -q "$tmp/wrong.wav" -C 128 "$out/illegal.mp3"
