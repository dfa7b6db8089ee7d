#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in the AddressSanitizer tree of the sanitizer stage
# (build-asan, scripts/build_trees.sh) and runs each one for a bounded time on a scratch copy of its
# corpus, so that the corpus in the repository stays as it is. Every saved crash, hang, leak or
# sanitizer report fails the script.
#
#   scripts/fuzz.sh [--merge] [NAME...]     NAME: tree, commit, index, ... (default: all)
#
#   FUZZ_SECONDS  run time per fuzzer (default 20)
#   FUZZ_JOBS     fuzzers run at once (default: the number of cores)
#   --merge       afterwards, keep in fuzz/corpus/NAME/ a small set of inputs that reach all the
#                 code reached so far (by hand, to grow the corpus; never in CI)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/build_trees.sh"
build="$asan_tree"
seconds=${FUZZ_SECONDS:-20}
fuzz_jobs=${FUZZ_JOBS:-$(nproc)}
merge=0
names=()
for arg in "$@"; do
  case "$arg" in
    --merge) merge=1 ;;
    *) names+=("$arg") ;;
  esac
done
if ((${#names[@]} == 0)); then
  names=(tree commit index legacy_index glob ignore mark dotenv config command_arguments)
fi

configure_asan_tree
targets=()
for name in "${names[@]}"; do targets+=("${name}_fuzzer"); done
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Reports name functions and lines when a symbolizer is found (any version reads clang's output).
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ]; then
  for candidate in llvm-symbolizer-19 llvm-symbolizer llvm-symbolizer-14; do
    if command -v "$candidate" >/dev/null; then export ASAN_SYMBOLIZER_PATH=$(command -v "$candidate"); break; fi
  done
fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1

# One fuzzer: first every input of the corpus (the regression cases among them), then new inputs
# until the time is up.
run_one() {
  local name=$1 corpus="$scratch/$1/corpus" log="$scratch/$1/log"
  mkdir -p "$corpus" "$scratch/$1/artifacts"
  cp -r "$root/fuzz/corpus/$name/." "$corpus/" 2>/dev/null || true
  if "$build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$scratch/$name/artifacts/" "$corpus" >"$log" 2>&1; then
    echo "$name: ok, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs"
  else
    echo "$name: FAILED"
    tail -n 60 "$log"
    mkdir -p "$build/artifacts"
    cp "$scratch/$name/artifacts/"* "$build/artifacts/" 2>/dev/null || true
    return 1
  fi
}
export -f run_one
export root build scratch seconds

status=0
printf '%s\n' "${names[@]}" | xargs -P "$fuzz_jobs" -I{} bash -c 'run_one {}' || status=1
if ((status != 0)); then
  echo "fuzzing found faults; the inputs are in $build/artifacts/" >&2
  exit 1
fi

# The named files of a corpus (seeds, crash-* regression cases) are kept as they are; the inputs
# the fuzzer saved (named by their SHA-1) are replaced by a smallest set that reaches every edge
# reached by them and by this run's new inputs.
if ((merge)); then
  hashed='.*/[0-9a-f]{40}'
  for name in "${names[@]}"; do
    corpus="$root/fuzz/corpus/$name" kept="$scratch/$name/kept"
    mkdir -p "$corpus" "$kept"
    find "$corpus" -maxdepth 1 -type f -regextype posix-extended ! -regex "$hashed" -exec cp {} "$kept/" \;
    "$build/fuzz/${name}_fuzzer" -set_cover_merge=1 -use_counters=0 -max_len=4096 \
      "$kept" "$corpus" "$scratch/$name/corpus" >"$scratch/$name/merge.log" 2>&1
    find "$corpus" -maxdepth 1 -type f -regextype posix-extended -regex "$hashed" -delete
    find "$kept" -maxdepth 1 -type f -regextype posix-extended -regex "$hashed" -exec cp {} "$corpus/" \;
    echo "$name: $(find "$corpus" -type f | wc -l) inputs in the corpus"
  done
fi
