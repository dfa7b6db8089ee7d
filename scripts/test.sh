#!/usr/bin/env bash
# Installs what is missing, checks the C and C++ sources' format (scripts/check_format.sh), builds
# everything and runs every test suite: the C++ suites through ctest, then the web interface's unit
# tests and its lint and format check; then the C++ suites again under the sanitizers
# (scripts/sanitize.sh) and every fuzz target for a short while (scripts/fuzz.sh), each in a build
# tree of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/check_format.sh"
source "$root/scripts/build_trees.sh"
build="$main_tree"
configure_main_tree
cmake --build "$build" --parallel "$jobs"
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 600)

ui="$root/desktop/ui"
if [ ! -d "$ui/node_modules" ] || [ "$ui/package-lock.json" -nt "$ui/node_modules/.package-lock.json" ]; then
  (cd "$ui" && npm ci --no-audit --no-fund --loglevel=error)
fi
(cd "$ui" && npm test)
(cd "$ui" && npm run lint)

bash "$root/scripts/sanitize.sh"
bash "$root/scripts/fuzz.sh"
