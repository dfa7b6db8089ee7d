#!/usr/bin/env bash
# The display backend the program chooses, as a user of a Wayland session meets it: with an X
# display beside the Wayland one it runs on X11 (on a real desktop that display is XWayland); with
# no X display at all it still starts, on Wayland. A headless Wayland compositor (weston) and a
# virtual X display stand in for the desktop.
#   display_backend_test.sh program
set -uo pipefail
program=$1
scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache" NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY GDK_BACKEND DBUS_SESSION_BUS_ADDRESS

weston --backend=headless-backend.so --socket=wayland-test --idle-time=0 >"$scratch/weston.log" 2>&1 &
pids+=($!)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/wayland-test" ] && [ -s "$scratch/display" ] && break
  sleep 0.1
done
x_display=":$(cat "$scratch/display")"

passed=0 failed=0
# Runs the program with the given displays until `check` holds (at most 30 s), then ends it.
expect() {
  local name=$1 check=$2
  shift 2
  env "$@" "$program" >"$scratch/out" 2>"$scratch/err" &
  local app=$!
  local ok=1
  for _ in $(seq 300); do
    if ! kill -0 "$app" 2>/dev/null; then break; fi
    if eval "$check"; then ok=0; break; fi
    sleep 0.1
  done
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  if [ "$ok" -eq 0 ]; then
    passed=$((passed + 1)); echo "ok: $name"
  else
    failed=$((failed + 1)); echo "FAILED: $name"; tail -n 5 "$scratch/out" "$scratch/err"
  fi
}

# Both displays: the main window appears on the X display.
expect "x11_chosen_beside_wayland" \
  'xwininfo -root -tree -display "$x_display" 2>/dev/null | grep -q "\"Tembrivol Lite\""' \
  DISPLAY="$x_display" WAYLAND_DISPLAY=wayland-test
# No X display: start-up runs to its end (the context-menu entry follows the main window).
expect "starts_on_wayland_without_x" 'grep -q "Context menu items added!" "$scratch/out"' \
  WAYLAND_DISPLAY=wayland-test

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
