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
  qemu-system-x86 busybox-static cpio kmod  # the kernel test's virtual machine and its initramfs
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
# The kernel test boots a Debian kernel in qemu. Its package is unpacked, not installed: only the
# kernel image and its HID modules are needed, and the package's hooks would look for a
# bootloader and build an initramfs of this machine.
test_kernel_dir=/opt/vantor/test-kernel
need_kernel=0
compgen -G "$test_kernel_dir/boot/vmlinuz-*" >/dev/null || need_kernel=1

if ((${#missing[@]} == 0 && need_kernel == 0)); then
  exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
updated=0
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  updated=1
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ((need_kernel)); then
  image_package() { apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-/ { print $2; exit }'; }
  image=$(image_package)
  if [[ -z "$image" && $updated -eq 0 ]]; then
    $sudo apt-get update -qq
    image=$(image_package)
  fi
  download=$(mktemp -d)
  chmod 777 "$download"  # apt fetches as its own user when run as root
  if [[ -n "$image" ]] && (cd "$download" && apt-get download -qq "$image"); then
    echo "Unpacking $image into $test_kernel_dir"
    $sudo mkdir -p "$test_kernel_dir"
    dpkg-deb --fsys-tarfile "$download"/*.deb |
      $sudo tar -x -C "$test_kernel_dir" --wildcards './boot/vmlinuz-*' \
        './lib/modules/*/kernel/drivers/hid/*' './lib/modules/*/modules.builtin'
  else
    echo "setup: no Debian kernel to be had; the kernel test will be skipped" >&2
  fi
  rm -rf "$download"
fi
