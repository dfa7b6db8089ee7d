# The build trees of the test stages, sourced by scripts/test.sh, sanitize.sh and fuzz.sh (which set
# $root first). Each configure_* function configures its tree and prints nothing.
#
#   build       g++, as the application ships: every target, every test
#   build-asan  clang, AddressSanitizer with UndefinedBehaviorSanitizer and the fuzzer's coverage
#               hooks: one compile of the library and the command layer serves both the tests run
#               under the sanitizers and the fuzz targets
#   build-tsan  clang, ThreadSanitizer, with oneTBB built with it (build-tsan-tbb, made by
#               scripts/instrumented_tbb.sh): every test
#
# When ccache is installed every tree compiles through it, with its cache in the user's cache
# folder (ccache's default), so a second run recompiles only what changed. CCACHE_DISABLE=1 turns it
# off, as ccache itself reads that.

jobs=$(nproc)
main_tree="$root/build"
asan_tree="$root/build-asan"
tsan_tree="$root/build-tsan"

cache_args=()
if command -v ccache >/dev/null 2>&1; then
  cache_args=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # No base folder, whatever ccache's own configuration says: with one, ccache hands the compiler
  # relative source paths, and the source locations in log records would begin with "../" instead
  # of the repository root. The clang trees' precompiled headers are cached only with these
  # sloppiness settings.
  export CCACHE_BASEDIR=
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi

configure_main_tree() {
  cmake -S "$root" -B "$main_tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cache_args[@]}" >/dev/null
}

# tree, then further cmake arguments. The library and the command layer are optimised a little, with
# line tables for the reports; the test programs' own files are not optimised (see
# KARVO_TEST_COMPILE_OPTIONS in CMakeLists.txt), and the headers that nearly every file includes
# are precompiled (cmake/PrecompiledHeaders.cmake).
configure_clang_tree() {
  local tree=$1 flags="-O1 -gline-tables-only"
  shift
  cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
    -DKARVO_TEST_COMPILE_OPTIONS=-O0 -DKARVO_BUILD_BENCH=OFF "${cache_args[@]}" "$@" >/dev/null
}

configure_asan_tree() {
  configure_clang_tree "$asan_tree" -DKARVO_FUZZ=ON -DKARVO_SANITIZE=address,undefined
}

source "$root/scripts/instrumented_tbb.sh"

configure_tsan_tree() {
  build_instrumented_tbb
  configure_clang_tree "$tsan_tree" -DKARVO_SANITIZE=thread -DKARVO_TBB_INSTRUMENTED=ON \
    -DTBB_DIR="$instrumented_tbb/install/lib/cmake/TBB"
}
