#!/usr/bin/env bash
# Runs a program without a screen: on a virtual X display, with a session bus of its own and a
# home folder of its own (removed afterwards), for at most TEMBRIVOL_HEADLESS_TIMEOUT seconds.
# With --window-manager, a real window manager (openbox) manages the display's windows.
#   run_headless.sh [--window-manager] program [arguments...]
set -euo pipefail
if [ "${1:-}" = "--window-manager" ]; then
  shift
  # The window manager runs beside the program on its display and ends with it; the program waits
  # for the manager to take the display over.
  set -- bash -c 'openbox --sm-disable >/dev/null 2>&1 & manager=$!
    status=0; "$@" || status=$?
    kill "$manager" 2>/dev/null || true
    exit "$status"' run_headless "$@"
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
export XDG_RUNTIME_DIR="$scratch/run" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 MESA_SHADER_CACHE_DISABLE=true
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
timeout --kill-after=10 "${TEMBRIVOL_HEADLESS_TIMEOUT:-240}" \
  dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$@"
