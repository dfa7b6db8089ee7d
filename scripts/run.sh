#!/usr/bin/env bash
# Installs what is missing, builds the desktop application and starts it; arguments are passed on
# to it. On a machine without a display it runs on a virtual one (xvfb-run), where it can be
# reached only by a second launch (for example `bash scripts/run.sh --args create_project DIR`).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tembrivol --parallel "$(nproc)"
app="$build/desktop/tembrivol"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: starting Tembrivol on a virtual one (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$app" "$@"
fi
exec "$app" "$@"
