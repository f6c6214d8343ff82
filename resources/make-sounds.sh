#!/usr/bin/env bash
# Makes the five short sounds that ship with the program (needs sox).
set -euo pipefail
cd "$(dirname "$0")"
sox -n -r 22050 -c 1 -b 16 Whit.wav synth 0.12 sine 1400 fade 0 0.12 0.04
sox -n -r 22050 -c 1 -b 16 Glass_t.wav synth 0.25 sine 2200 sine 3300 fade 0 0.25 0.2
sox -n -r 22050 -c 1 -b 16 Agrafeuse_t.wav synth 0.08 whitenoise fade 0 0.08 0.05 vol 0.5
sox -n -r 22050 -c 1 -b 16 Bip.wav synth 0.1 square 880 fade 0 0.1 0.02 vol 0.4
sox -n -r 22050 -c 1 -b 16 Diapo_c.wav synth 0.18 brownnoise fade 0 0.18 0.1 vol 0.6
