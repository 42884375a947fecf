#!/usr/bin/env bash
# Runs the program natively and, under QEMU, a build of it on each emulated processor given (for
# x86-64: a plain one, qemu64, and one with AVX2 but no AVX-512, max; for aarch64: NEON alone,
# cortex-a72, and SVE at 128, 256 and 512 bits), over a short table of shapes, and checks that
# every run prints the same result line: the kernels chosen for each processor give the same hit
# counts. A stand-in for time(), preloaded into every run (each build has its own), gives them
# all the same clock and so the same seed. QEMU_LD_PREFIX, when set, is where QEMU finds the
# emulated build's C library.
# Usage: emulated_processors.sh PROGRAM FIXED_CLOCK QEMU EMULATED_PROGRAM EMULATED_FIXED_CLOCK CPU...
set -uo pipefail
program=$1
fixed_clock=$2
qemu=$3
emulated_program=$4
emulated_clock=$5
shift 5
cpus=("$@")
shapes=("20000 365 23 2" "20000 365 23 3" "20000 6 6 3" "300 2 1000 600" "200 1000000 2000 2"
        "2000 2147483647 3000 2" "5 100000 100000 3" "2 2147483647 300000 3" "300 365 88 3"
        "20000 200000000 3 2" "5000 65537 40 3")
result_line() { grep -a "e': " | tr -d '\r'; }
failures=0
for shape in "${shapes[@]}"; do
  native=$(echo "$shape 0" | LD_PRELOAD="$fixed_clock" "$program" | result_line)
  if [ -z "$native" ]; then
    echo "$shape: no result line natively" >&2
    failures=$((failures + 1))
    continue
  fi
  for cpu in "${cpus[@]}"; do
    emulated=$(echo "$shape 0" |
               "$qemu" -cpu "$cpu" -E LD_PRELOAD="$emulated_clock" "$emulated_program" |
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
