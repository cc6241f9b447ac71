/*
 * Holds the fixed table of device kinds that get a page, and answers lookups into it by kind.
 * FindDeviceKind matches either a row's own kind or its receiverKind, so a device behind a
 * receiver maps to the same row. IsBehindReceiver then tells those two cases apart.
 */
#include "app/device_kinds.h"

#include "controls/custom_controls.h"
#include "devices/device_pages.h"
#include "profiles/model/light_library.h"

namespace vantor {

namespace {

// All rows share this selector layout, item group and power switch. Their lightTableIndex values
// differ, and the script host relies on that to find a kind's page.
constexpr const char* kItemLayout = "XML/CustomControlXML/DeviceOption.xml";
constexpr const char* kItemGroup = "tab_header_device";
constexpr const char* kPowerSwitch = "device_power_switch";
constexpr const char* kLightLibrary = kUserLightLibraryName;

// The keyboard and the headset have entries that no device matches (vendor 0). Their pages are
// prepared for the table's simulated rows instead, which only the simulator's keyboard and
// headset bind (--demo).
constexpr DeviceKindRow kKinds[] = {
    {"mouse", MAKER_VENDOR_ID, 0x2210, DeviceKind::Mouse, InterfaceRole::Command, DeviceKind::ReceiverMouse,
     kItemLayout, kItemGroup, kPowerSwitch, 1,
     "XML/DeviceXml/mousedevice.xml", 7, 7, false, -1, kLightLibrary, true,
     kMousePageClass, nullptr, &MakeControl<CBrevinMouseDevice>, "mouse"},
    {"keyboard", 0, 0, DeviceKind::Keyboard, InterfaceRole::Command, DeviceKind::Keyboard,
     kItemLayout, kItemGroup, kPowerSwitch, 0,
     "XML/DeviceXml/keyboarddevice.xml", 126, 126, false, -1, kLightLibrary, true,
     kKeyboardPageClass, nullptr, &MakeControl<CBrevinKeyboardDevice>, "keyboard",
     MAKER_VENDOR_ID, kSimulatedKeyboardProductId},
    {"MousePad", MAKER_VENDOR_ID, 0x1004, DeviceKind::MousePad, InterfaceRole::Command, DeviceKind::MousePad,
     kItemLayout, kItemGroup, kPowerSwitch, 2,
     "XML/DeviceXml/mousepaddevice.xml", 15, 0, false, -1, kLightLibrary, true,
     kMousePadPageClass, "CBrevinMousePadDevice", &MakeControl<CBrevinMousePadDevice>, "pad"},
    {"HD", 0, 0, DeviceKind::Headset, InterfaceRole::Command, DeviceKind::Headset,
     kItemLayout, kItemGroup, kPowerSwitch, 3,
     "XML/DeviceXml/ru6533device.xml", 13, 0, false, -1, kLightLibrary, false,
     kHeadsetPageClass, "CBrevinRU6533Device", &MakeControl<CBrevinRU6533Device>, "headset",
     MAKER_VENDOR_ID, kSimulatedHeadsetProductId},
};

}  // namespace

std::span<const DeviceKindRow> DeviceKindTable() { return kKinds; }

const DeviceKindRow* FindDeviceKind(DeviceKind kind) {
  for (const DeviceKindRow& row : kKinds) {
    // For the mouse row, both Mouse and ReceiverMouse return this row. The first matching row in
    // table order wins.
    if (row.kind == kind || row.receiverKind == kind) return &row;
  }
  return nullptr;
}

// For example, the mouse row gives true for ReceiverMouse and false for Mouse. For rows whose kind
// equals receiverKind, such as the keyboard, the result is always false.
bool IsBehindReceiver(const DeviceKindRow& row, DeviceKind kind) { return kind == row.receiverKind && kind != row.kind; }

}  // namespace vantor
