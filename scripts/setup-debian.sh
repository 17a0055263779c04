#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages the build and the tests need, and only those that are missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  libbrotli-dev brotli nlohmann-json3-dev libcurl4-openssl-dev libsodium-dev
  libspdlog-dev libfmt-dev libasio-dev libnotify-dev libnotify-bin
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool desktop-file-utils xdg-utils xclip openbox imagemagick dbus dbus-x11 python3-dbusmock
  python3-dbus python3-gi x11-utils
  minisign curl ca-certificates fonts-dejavu-core fonts-noto-color-emoji fonts-noto-cjk
  nodejs npm chromium
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Node and npm may come with the machine rather than from Debian; keep what is there.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do
    case "$p" in nodejs|npm) ;; *) filtered+=("$p") ;; esac
  done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
