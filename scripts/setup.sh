#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need. Idempotent: when
# everything is present it only checks, without touching the package lists.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  librust-blake3-dev b3sum
  libtbb-dev nlohmann-json3-dev libtomlplusplus-dev libsimdjson-dev libfmt-dev libmimalloc-dev libabsl-dev libglib2.0-dev
  libglib2.0-dev-bin libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  xvfb xauth dbus dbus-daemon fonts-noto-cjk openbox weston x11-utils
  libsodium-dev libcurl4-openssl-dev libxcb1-dev libx11-dev libxtst-dev minisign python3
  clang-19 libclang-rt-19-dev clang-format-14
  dpkg-dev xz-utils  # unpacking oneTBB's source for the ThreadSanitizer tree (instrumented_tbb.sh)
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The web interface builds with Node.js and npm; the machine image normally has them already.
if ! command -v npm >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nodejs npm
fi
