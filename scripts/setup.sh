#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the program need.
# Idempotent and non-interactive; when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache git
  libjsoncpp-dev libpugixml-dev
  libsdl2-dev libcairo2-dev libpixman-1-dev libpango1.0-dev fontconfig   # the UI toolkit
  libevdev-dev libx11-dev libxi-dev                      # global input capture
  fonts-noto-core fonts-noto-cjk                         # copied into Font/ by the build
  librsvg2-bin                                           # the skin's pictures, rendered from SVG by the build
  xvfb xdotool xauth                                     # window tests under a virtual display
  libsystemd-dev dbus                                    # tray icon and file chooser over D-Bus
  libudev-dev                                            # hotplug notices for the device watcher
  libasound2-dev                                         # the headset's microphone and monitoring mixer
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev   # the libFuzzer targets
  desktop-file-utils         # the desktop entry test
  dpkg-dev lintian appstream  # the Debian package: made by CPack, checked by its test
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
