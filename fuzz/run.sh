#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each one
# for the given number of seconds (default 60). Findings land in fuzz-out/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DORVALIS_FUZZ=ON -DORVALIS_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz
status=0
for bin in build-fuzz/bin/*_fuzz; do
  name=$(basename "$bin")
  mkdir -p "fuzz-out/$name/corpus"
  seeds="fuzz/seeds/${name%_fuzz}"
  dirs=("fuzz-out/$name/corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  echo "== $name, $seconds s"
  if ! "$bin" -max_total_time="$seconds" -artifact_prefix="fuzz-out/$name/" -print_final_stats=1 \
      "${dirs[@]}" 2>"fuzz-out/$name/log.txt"; then
    echo "$name: finding, see fuzz-out/$name/"
    tail -n 30 "fuzz-out/$name/log.txt"
    status=1
  else
    grep -E 'stat::number_of_executed_units' "fuzz-out/$name/log.txt" || true
  fi
done
exit $status
