#!/usr/bin/env bash
# Sourced by scripts/build_trees.sh. build_instrumented_tbb builds oneTBB, the very version installed
# as libtbb-dev, from Debian's source package with ThreadSanitizer, and installs it under
# $instrumented_tbb/install; it prints nothing and does nothing when that version is already there.
#
# The distribution's library is not instrumented: ThreadSanitizer would see neither a task handed to
# a worker thread nor its join, and every parallel loop would show as races in this project's
# lambdas. Built with the sanitizer, the pool's hand-offs are seen, so the ThreadSanitizer tree runs
# the library's pool work on real worker threads, where a race in it shows.
#
# The source comes through apt, which checks every file against the signed index of the suites this
# machine already installs from, with a list folder of its own: the machine's package lists stay as
# they are.

instrumented_tbb="$root/build-tsan-tbb"

build_instrumented_tbb() {
  local package version stamp src lists sources parts file
  package=$(dpkg-query -W -f='${source:Package}' libtbb-dev)
  version=$(dpkg-query -W -f='${source:Version}' libtbb-dev)
  stamp="$instrumented_tbb/install/version"
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && return 0

  rm -rf "$instrumented_tbb"
  src="$instrumented_tbb/source"
  lists="$instrumented_tbb/apt-lists"
  sources="$instrumented_tbb/sources.list"
  parts="$instrumented_tbb/sources.list.d"
  mkdir -p "$src" "$lists/partial" "$parts" "$instrumented_tbb/apt-cache/archives/partial"
  # The source of every binary suite the machine installs from: one-line lists and deb822 files.
  : >"$sources"
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    if [ -f "$file" ]; then sed -n 's/^deb \(.*\)$/deb-src \1/p' "$file" >>"$sources"; fi
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    if [ -f "$file" ]; then sed 's/^Types: deb$/Types: deb-src/' "$file" >"$parts/$(basename "$file")"; fi
  done
  local apt=(apt-get -qq -o Dir::Etc::SourceList="$sources" -o Dir::Etc::SourceParts="$parts"
    -o Dir::State::Lists="$lists" -o Dir::Cache="$instrumented_tbb/apt-cache" -o APT::Sandbox::User=root)
  "${apt[@]}" update >/dev/null
  (cd "$src" && "${apt[@]}" source --download-only "$package=$version" >/dev/null)
  # apt has checked the files against the signed index; the source package's own signature would
  # need Debian's developer keyring, which the machine does not have.
  (cd "$src" && dpkg-source --no-check -x ./*.dsc tree >/dev/null)

  cmake -S "$src/tree" -B "$instrumented_tbb/build" -G Ninja --no-warn-unused-cli -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-19 "${cache_args[@]}" \
    -DTBB_SANITIZE=thread -DTBB_TEST=OFF -DTBB_EXAMPLES=OFF -DTBBMALLOC_BUILD=OFF -DTBB_STRICT=OFF >/dev/null
  cmake --build "$instrumented_tbb/build" --parallel "$jobs" --target tbb >/dev/null
  cmake --install "$instrumented_tbb/build" --prefix "$instrumented_tbb/install" >/dev/null
  echo "$version" >"$stamp"
}
