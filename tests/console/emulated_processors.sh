#!/usr/bin/env bash
# Runs the program natively and under QEMU as a plain x86-64 processor (qemu64) and as one with
# AVX2 but no AVX-512 (max), over a short table of shapes, and checks that every run prints the
# same result line: the kernels chosen for each processor give the same hit counts.
#
# The seed is the clock's second, so each emulated run is framed by two native runs; when both
# native runs print the same line they read the same second, and so did the run between them.
# Otherwise the frame is tried again.
# Usage: emulated_processors.sh PROGRAM QEMU
set -uo pipefail
program=$1
qemu=$2
shapes=("20000 365 23 2" "20000 365 23 3" "20000 6 6 3" "300 2 1000 600" "200 1000000 2000 2"
        "2000 2147483647 3000 2" "5 100000 100000 3" "2 2147483647 300000 3" "300 365 88 3")
result_line() { grep -a "e': " | tr -d '\r'; }
failures=0
for cpu in qemu64 max; do
  for shape in "${shapes[@]}"; do
    for attempt in 1 2 3 4 5; do
      before=$(echo "$shape 0" | "$program" | result_line)
      emulated=$(echo "$shape 0" | "$qemu" -cpu "$cpu" "$program" | result_line)
      after=$(echo "$shape 0" | "$program" | result_line)
      [ "$before" = "$after" ] && break
    done
    if [ "$before" != "$after" ]; then
      echo "$cpu $shape: the native runs never read the same second" >&2
      failures=$((failures + 1))
    elif [ "$emulated" != "$before" ]; then
      echo "$cpu $shape: native '$before', emulated '$emulated'" >&2
      failures=$((failures + 1))
    else
      echo "$cpu $shape: ${before#*e\': }"
    fi
  done
done
exit $((failures > 0))
