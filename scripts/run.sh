#!/usr/bin/env bash
# Installs what is missing, builds and starts the application.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
echo "Tembrivol: the desktop application is not built yet; only the karvo library and its tests exist." >&2
exit 1
