#!/usr/bin/env bash
# Fails when a C or C++ source differs from the style in .clang-format, naming each such file.
# The formatter's version is pinned (Debian 12's clang-format-14): another version formats some
# constructs differently, and the check must give the same answer on every machine.
# `scripts/check_format.sh --fix` rewrites the files in place instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
formatter=clang-format-14
mapfile -t files < <(git ls-files '*.c' '*.h' '*.cpp' '*.hpp')
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 "$formatter" -i
  exit 0
fi
report=$(printf '%s\0' "${files[@]}" | xargs -0 "$formatter" --dry-run 2>&1 >/dev/null || true)
unformatted=$(grep 'warning: code should be clang-formatted' <<<"$report" | cut -d: -f1 | sort -u || true)
if [ -n "$unformatted" ]; then
  sed 's/^/not formatted: /' <<<"$unformatted" >&2
  echo "scripts/check_format.sh --fix formats them" >&2
  exit 1
fi
