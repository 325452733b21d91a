#!/usr/bin/env bash
# Installs everything the build and the tests need, from Debian's packages.
# Idempotent: a second run with everything present only checks and returns.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"

packages=(
  build-essential g++ cmake ninja-build pkgconf python3 git ca-certificates
  clang libclang-rt-dev
  cc65
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # memcheck, for the run that looks for reads of uninitialised bytes.
  valgrind
  zlib1g-dev
  # The local rebuild unpacks toolchain packs with it (tests included).
  unzip
  # The tests' ZIP64 archives, as it writes them.
  zip
  xvfb xauth libgl1-mesa-dri libgl-dev libegl-dev libglx-dev mesa-utils libepoxy-dev
  # setxkbmap, for the tests that type on a German keyboard layout.
  x11-xkb-utils
  # The window manager the window tests put on a small screen of their own.
  openbox
  # A FAT stick of the tests' own: its image made and mounted through FUSE.
  dosfstools fusefat
  libfreetype-dev libharfbuzz-dev libstb-dev
  # Right-to-left names in reading order, and the system faces for the
  # scripts the bundled faces lack, found at run time.
  libfribidi-dev libfontconfig-dev
  # Package names kept in Unicode's composed form, and the mod searches'
  # case folding.
  libutf8proc-dev
  # The launcher's faces and the colour emoji font its text tests render with.
  fonts-lato fonts-noto-core fonts-noto-color-emoji
  # The Japanese face's source and the subsetter that cuts it to ImGui's ranges.
  fonts-noto-cjk fonttools
  # For building SDL3 and Dear ImGui from Debian's source packages.
  dpkg-dev xz-utils debian-archive-keyring gpgv
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxfixes-dev
  libxss-dev libxtst-dev libxkbcommon-dev libwayland-dev wayland-protocols
  libasound2-dev libpulse-dev libpipewire-0.3-dev libudev-dev libdbus-1-dev
  libdrm-dev libgbm-dev libegl1-mesa-dev libgles-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
  fi
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# SDL3 and Dear ImGui are not packaged for Debian 12: build them once from
# Debian's own source packages into the project-local prefix.
for step in "$here"/deps/build_*.sh; do
  [ -e "$step" ] || continue
  bash "$step" "$root"
done
