#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs each for
# SECONDS seconds (default 60), seeded from fuzz/corpus/<name>/, the
# example files and, for the Cedar targets, the shared Cedar corpus. Inputs
# that crash land in fuzz/crashes/<name>/; copy them to fuzz/regressions/<name>/
# so the unit tests replay them (they are not seeds: the deep-nesting inputs
# there would slow every run to a crawl).
# Names after SECONDS pick targets: scripts/run-fuzzers.sh 600 format_fuzzer.
# fuzz/<name>.options, when present, holds extra libFuzzer flags for a target.
set -euo pipefail
seconds="${1:-60}"
shift || true
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
./scripts/setup-deps.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DLIRN_FUZZ=ON -DLIRN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_FLAGS:-} >/dev/null
status=0
targets=("$@")
[ ${#targets[@]} -gt 0 ] || for source in fuzz/*_fuzzer.cpp; do targets+=("$(basename "$source" .cpp)"); done
for name in "${targets[@]}"; do
  [ -f "fuzz/$name.cpp" ] || { echo "no fuzz target $name" >&2; exit 2; }
  options=()
  [ -f "fuzz/$name.options" ] && read -ra options < "fuzz/$name.options"
  cmake --build build-fuzz --target "$name" -j "${JOBS:-2}"
  mkdir -p "fuzz/corpus/$name" "fuzz/crashes/$name"
  scratch="$(mktemp -d)"  # new inputs found in this run; the committed seeds stay as they are
  seeds=("fuzz/corpus/$name")
  [ -d examples ] && seeds+=(examples)
  # Cedar targets also start from the real-world Cedar files beside the
  # project, when that corpus is present.
  if [[ "$name" == cedar_* ]]; then
    for shared in ../shared/corpus/cedar ../../shared/corpus/cedar; do
      [ -d "$shared" ] && { seeds+=("$shared/policies" "$shared/schemas"); break; }
    done
  fi
  echo "fuzzing $name for ${seconds}s"
  if ! "build-fuzz/bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -max_len=4096 -artifact_prefix="fuzz/crashes/$name/" ${options[@]+"${options[@]}"} "$scratch" "${seeds[@]}"; then
    echo "$name: crash input saved under fuzz/crashes/$name/" >&2
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
