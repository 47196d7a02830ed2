#!/usr/bin/env bash
# The sanitizer check that ./test runs after the ordinary tests. One more build, with clang under the
# address and undefined-behaviour sanitizers (build/check; it takes the ordinary build's resource folder
# rather than making every picture and sound again), of the engine tests, the simulator and the fuzz
# targets, with warnings as errors (so clang checks our code for warnings too); then
#   - the engine tests;
#   - the monkey bot: a few games of one poked visit each (and the clean visit after it), every scene left
#     by its Back button at a random moment of its first 20 seconds, up to five times a visit (each time
#     the bot comes back to it), since leaving a scene frees everything it made and what it was doing at
#     that moment differs each time; any sanitizer report fails the game;
#   - every fuzz target (tests/fuzz) for a few seconds from its seed corpus (what it finds new goes to a
#     temporary folder, never into the corpus; an input that fails one is kept in build/check/fuzz-failures).
#     Each runs from a fixed random seed (FUZZ_SEED), which makes the same inputs again as long as the
#     target's coverage comes out the same run to run (not quite, for the targets that run the game).
#     fuzz_script plays one game on through all its inputs, so a failure may come of any input before: it
#     records every input it runs, and on a failure they are kept in build/check/fuzz-failures/script-inputs
#     with the command that plays them again in order.
#
#   tools/sanitized.sh [RESOURCE_FOLDER]      (default build/default/resources)
#
# MONKEY_SEEDS (default 1-4) and FUZZ_SECONDS (default 5) set how long it runs, FUZZ_SEED (default 1) the
# fuzzers' seed.
set -euo pipefail
cd "$(dirname "$0")/.."
resources="$(realpath "${1:-build/default/resources}")"
seeds="${MONKEY_SEEDS:-1-4}"
seconds="${FUZZ_SECONDS:-5}"
fuzz_seed="${FUZZ_SEED:-1}"
dir=build/check

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTITCHLOFT_FUZZ=ON \
  -DSTITCHLOFT_WERROR=ON -DSTITCHLOFT_RESOURCES_FROM="$resources" >/dev/null
cmake --build "$dir" --target stitchloft-sim engine_tests fuzz_targets

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=offscreen

echo "== the engine tests under the sanitizers"
if ! "$dir/engine_tests" --gtest_brief=1 >"$dir/engine_tests.log" 2>&1; then
  tail -n 80 "$dir/engine_tests.log"
  echo "the engine tests failed under the sanitizers (all of it in $dir/engine_tests.log)"
  exit 1
fi
grep -E '^\[  PASSED  \]' "$dir/engine_tests.log"

echo "== the monkey under the sanitizers (games $seeds)"
rm -rf "$dir/monkey"
python3 tools/bot/monkey_run.py --sim "$dir/stitchloft-sim" --seeds "$seeds" --visits 1 --seconds 2 --leave 20 \
  --leave-times 5 \
  --logs "$dir/monkey"

echo "== the fuzz targets, ${seconds} s each, seed $fuzz_seed"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$dir/fuzz-failures"
for target in "$dir"/tests/fuzz/fuzz_*; do
  name="${target##*/fuzz_}"
  mkdir "$work/$name"
  record=""
  if [ "$name" = script ]; then
    record="$work/script-inputs"
    mkdir "$record"
  fi
  if ! STITCHLOFT_FUZZ_RECORD="$record" "$target" -seed="$fuzz_seed" -max_total_time="$seconds" -timeout=20 \
      -artifact_prefix="$dir/fuzz-failures/$name-" "$work/$name" "tests/fuzz/corpus/$name" >"$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log"
    echo "fuzz_$name failed; the input that did it is in $dir/fuzz-failures/"
    echo "from the same seed again: $target -seed=$fuzz_seed -max_total_time=$seconds -timeout=20" \
      "NEW_FOLDER tests/fuzz/corpus/$name"
    if [ -n "$record" ]; then
      rm -rf "$dir/fuzz-failures/script-inputs"
      cp -r "$record" "$dir/fuzz-failures/script-inputs"
      echo "the same game again, input by input: $target $dir/fuzz-failures/script-inputs/*"
    fi
    exit 1
  fi
  echo "fuzz_$name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$work/$name.log" | tail -n 1)"
done
