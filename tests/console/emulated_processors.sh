#!/usr/bin/env bash
# Runs the program natively and under QEMU as a plain x86-64 processor (qemu64) and as one with
# AVX2 but no AVX-512 (max), over a short table of shapes, and checks that every run prints the
# same result line: the kernels chosen for each processor give the same hit counts. A stand-in
# for time(), preloaded into every run, gives them all the same clock and so the same seed.
# Usage: emulated_processors.sh PROGRAM QEMU FIXED_CLOCK_LIBRARY
set -uo pipefail
program=$1
qemu=$2
fixed_clock=$3
shapes=("20000 365 23 2" "20000 365 23 3" "20000 6 6 3" "300 2 1000 600" "200 1000000 2000 2"
        "2000 2147483647 3000 2" "5 100000 100000 3" "2 2147483647 300000 3" "300 365 88 3")
result_line() { grep -a "e': " | tr -d '\r'; }
failures=0
for shape in "${shapes[@]}"; do
  native=$(echo "$shape 0" | LD_PRELOAD="$fixed_clock" "$program" | result_line)
  if [ -z "$native" ]; then
    echo "$shape: no result line natively" >&2
    failures=$((failures + 1))
    continue
  fi
  for cpu in qemu64 max; do
    emulated=$(echo "$shape 0" | "$qemu" -cpu "$cpu" -E LD_PRELOAD="$fixed_clock" "$program" |
               result_line)
    if [ "$emulated" != "$native" ]; then
      echo "$cpu $shape: native '$native', emulated '$emulated'" >&2
      failures=$((failures + 1))
    else
      echo "$cpu $shape: ${native#*e\': }"
    fi
  done
done
exit $((failures > 0))
