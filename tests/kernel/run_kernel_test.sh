#!/usr/bin/env bash
# Boots a Debian kernel under qemu with a small initramfs (busybox, the probe and the shared
# libraries it needs, the kernel's uhid and hid-generic modules with their dependencies) and
# passes only when the probe printed PASS. Exits 77 (skipped) with the reason when this machine
# cannot boot one.
#
#   run_kernel_test.sh PROBE [WORK-DIR]
#
# The kernel: $VANTOR_TEST_KERNEL (a vmlinuz, its modules in $VANTOR_TEST_MODULES or the
# lib/modules/<version> beside its boot/ folder), else the one scripts/setup.sh unpacks into
# /opt/vantor/test-kernel, else /boot/vmlinuz-<version> with /lib/modules/<version>.
set -euo pipefail

probe=${1:?usage: run_kernel_test.sh PROBE [WORK-DIR]}
work=${2:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
timeout_s=${VANTOR_KERNEL_TEST_TIMEOUT:-240}
start=$SECONDS

skip() {
  echo "SKIPPED: $*"
  exit 77
}

for tool in qemu-system-x86_64 cpio modinfo strip ldd; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh installs it)"
done
[[ -x "$probe" ]] || { echo "no probe at $probe" >&2; exit 1; }

# A statically linked busybox: the initramfs holds no C library for it.
busybox=""
for candidate in /bin/busybox /usr/bin/busybox; do
  if [[ -x "$candidate" ]] && ! ldd "$candidate" >/dev/null 2>&1; then
    busybox=$candidate
    break
  fi
done
[[ -n "$busybox" ]] || skip "no statically linked busybox (package busybox-static)"

# The kernel and its modules folder.
kernel=""
modules=""
newest() { ls -1 "$@" 2>/dev/null | sort -V | tail -n 1; }
if [[ -n "${VANTOR_TEST_KERNEL:-}" ]]; then
  kernel=$VANTOR_TEST_KERNEL
  version=${kernel##*/vmlinuz-}
  modules=${VANTOR_TEST_MODULES:-$(dirname "$kernel")/../lib/modules/$version}
else
  for root in /opt/vantor/test-kernel ""; do
    candidate=$(newest "$root"/boot/vmlinuz-*)
    [[ -n "$candidate" ]] || continue
    version=${candidate##*/vmlinuz-}
    if [[ -r "$candidate" && -d "$root/lib/modules/$version/kernel" ]]; then
      kernel=$candidate
      modules=$root/lib/modules/$version
      break
    fi
  done
fi
[[ -n "$kernel" && -r "$kernel" ]] ||
  skip "no readable kernel (scripts/setup.sh unpacks one into /opt/vantor/test-kernel)"
[[ -d "$modules" ]] || skip "no modules folder for $kernel"

rm -rf "$work"
root=$work/root
mkdir -p "$root/bin" "$root/modules"
cp "$busybox" "$root/bin/busybox"
cp "$here/init.sh" "$root/init"
strip --strip-debug -o "$root/probe" "$probe"

# The libraries the probe loads, at the paths the loader looks for them.
while read -r lib; do
  mkdir -p "$root$(dirname "$lib")"
  cp -L "$lib" "$root$lib"
done < <(ldd "$probe" | awk '/=> \// { print $3 } /^[ \t]*\/[^ ]+ \(/ { print $1 }')

# The modules, each after the modules it needs; one built into the kernel needs nothing.
declare -A listed=()
order=()
find_module() {
  local name=${1//-/[-_]}
  find "$modules/kernel" -name "$name.ko" -o -name "$name.ko.xz" -o -name "$name.ko.zst" | head -n 1
}
add_module() {
  local name=${1//_/-}
  [[ -z "${listed[$name]:-}" ]] || return 0
  listed[$name]=1
  local file
  file=$(find_module "$name")
  if [[ -z "$file" ]]; then
    grep -qE "/${name//-/[-_]}\.ko$" "$modules/modules.builtin" 2>/dev/null && return 0
    echo "kernel module $name not found under $modules" >&2
    exit 1
  fi
  local dep
  for dep in $(modinfo -F depends "$file" | tr ',' ' '); do add_module "$dep"; done
  local out=$name.ko
  case $file in
    *.xz) xz -dc "$file" >"$root/modules/$out" ;;
    *.zst) zstd -qdc "$file" >"$root/modules/$out" ;;
    *) cp "$file" "$root/modules/$out" ;;
  esac
  order+=("$out")
}
add_module uhid
add_module hid-generic
printf '%s\n' "${order[@]}" >"$root/modules.list"

# Uncompressed: unpacking is quicker than inflating under software emulation.
(cd "$root" && find . | cpio -o -H newc --quiet) >"$work/initramfs.cpio"
echo "kernel.hid: $kernel, modules ${order[*]}, initramfs $(($(stat -c %s "$work/initramfs.cpio") / 1024)) KiB"

log=$work/console.log
boot=$SECONDS
status=0
timeout --foreground "$timeout_s" qemu-system-x86_64 \
  -accel tcg,thread=multi -smp 2 -m 512M \
  -nodefaults -no-user-config -display none -serial stdio -monitor none -no-reboot \
  -kernel "$kernel" -initrd "$work/initramfs.cpio" \
  -append "console=ttyS0 quiet panic=-1" </dev/null | tr -d '\r' | tee "$log" || status=$?
echo "kernel.hid: machine ran $((SECONDS - boot)) s, test took $((SECONDS - start)) s in all"

if grep -qx "PASS" "$log"; then
  exit 0
fi
if ((status == 124)); then
  echo "kernel.hid: FAILED: no result within ${timeout_s} s"
else
  echo "kernel.hid: FAILED: the probe did not print PASS"
fi
exit 1
