#!/bin/busybox sh
# The first process of the test machine: mounts what the probe needs, loads the HID modules
# listed in /modules.list (dependencies first), runs the probe and powers the machine off.
/bin/busybox --install -s /bin
export PATH=/bin
mkdir -p /proc /sys /dev /tmp
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for module in $(cat /modules.list); do
  insmod "/modules/$module" || echo "init: insmod $module failed"
done
echo "init: kernel $(uname -r), up $(cut -d' ' -f1 /proc/uptime) s"
/probe
echo "init: probe exited with $?, up $(cut -d' ' -f1 /proc/uptime) s"
poweroff -f
