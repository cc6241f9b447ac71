#pragma once
// The device kinds the main window prepares a page for, one row per kind: the entry of the
// supported-device table the page is made for, what its selector item, power item and page are
// built from and set to, and the page's class. The main window, the control registry and the
// service tool's answer all read this one table; a new kind is a new row.

#include <cstdint>
#include <span>

#include "transport/device_identity.h"
#include "ui/ui_builder.h"

namespace vantor {

struct DeviceKindRow {
  // The entry a page is prepared for, and the kind's name (its user data folder, its item's text).
  const char* typeName;
  uint16_t vendorId;
  uint16_t productId;
  DeviceKind kind;
  InterfaceRole subKind;
  DeviceKind receiverKind;  // its entries when behind a receiver; the kind itself when it has none
  // The selector item and the power item.
  const char* itemLayout;
  const char* itemGroup;
  const char* powerSwitch;
  int lightTableIndex;
  // The page.
  const char* pageLayout;
  int ledCount;
  int keyControlCount;
  bool statusFlag;
  int logoLedIndex;  // -1: none
  const char* lightLibraryName;
  bool takesLightStatus;  // told the light switch and whether the window is hovered
  // The page's class: the layout tag the main window makes it for, the name the control factory
  // knows it by (null: made by its tag only), and how one is made.
  const char* pageTag;
  const char* pageClassName;
  ui::CreateControlFn makePage;
  // What scripts call the kind ("plug pad", "pad:light_combo_modeSelect").
  const char* scriptName;
  // A kind whose shipped entry never binds a device is prepared, instead, for its entry among the
  // table's rows for simulated devices (SimulatedDeviceRows), so that the simulated device reaches
  // the page; 0 and 0 for the other kinds. vendorId and productId stay the shipped ones: they are
  // what the service tool is told.
  uint16_t simulatedVendorId = 0;
  uint16_t simulatedProductId = 0;
  // The ids of the entry the page is made for.
  uint16_t PageVendorId() const { return simulatedProductId != 0 ? simulatedVendorId : vendorId; }
  uint16_t PageProductId() const { return simulatedProductId != 0 ? simulatedProductId : productId; }
};

// The rows in the order the pages, selector items and power items are made.
std::span<const DeviceKindRow> DeviceKindTable();
// The row of an entry's kind (a mouse behind a receiver is the mouse's); null for kinds that
// have no page.
const DeviceKindRow* FindDeviceKind(DeviceKind kind);
// Whether an entry of this kind is the row's device behind a receiver.
bool IsBehindReceiver(const DeviceKindRow& row, DeviceKind kind);

}  // namespace vantor
