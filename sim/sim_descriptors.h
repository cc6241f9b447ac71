#pragma once
// Real HID 1.11 report descriptors of the simulated devices, shaped as the maker's gaming mouse
// and mouse pad are: interface 0 a boot mouse, interface 1 four top-level collections (keyboard,
// system control, consumer control, vendor command collection). The keyboard has the same
// interface 1 behind a boot keyboard as interface 0.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantor {

// Report IDs and sizes of interface 1 (report lengths include the report ID byte).
inline constexpr uint8_t kSimKeyboardReportId = 0x01;
inline constexpr uint8_t kSimSystemControlReportId = 0x02;
inline constexpr uint8_t kSimConsumerReportId = 0x03;
inline constexpr uint8_t kSimVendorReportId = 0x04;
inline constexpr size_t kSimKeyboardInputLength = 9;   // ID, modifiers, reserved, 6 keys
inline constexpr size_t kSimKeyboardOutputLength = 2;  // ID, 5 LED bits + padding
inline constexpr size_t kSimSystemControlInputLength = 2;
inline constexpr size_t kSimConsumerInputLength = 3;  // ID, one 16-bit usage (little-endian)
inline constexpr size_t kSimVendorReportLength = 64;  // ID + 63 data bytes, input and output
// Interface 0 (boot mouse, no report IDs): buttons, X (16 bit), Y (16 bit), wheel.
inline constexpr size_t kSimMouseInputLength = 6;

// Interface 0: one top-level collection, Generic Desktop / Mouse, no report IDs: 5 buttons and
// 3 padding bits, X and Y 16-bit relative, wheel 8-bit relative.
const std::vector<uint8_t>& SimBootMouseDescriptor();

// The keyboard's interface 0: one top-level collection, Generic Desktop / Keyboard, no report
// IDs, the boot keyboard report: modifier bits, a reserved byte and a 6-key array as input
// (8 bytes); 5 LED bits and 3 padding bits as output (1 byte).
inline constexpr size_t kSimBootKeyboardInputLength = 8;
inline constexpr size_t kSimBootKeyboardOutputLength = 1;
const std::vector<uint8_t>& SimBootKeyboardDescriptor();

// Interface 1: four top-level collections in this order:
//   1. Generic Desktop / Keyboard (0x01/0x06), report ID 1: modifier bits, a reserved byte and a
//      6-key array as input; 5 LED bits as output.
//   2. Generic Desktop / System Control (0x01/0x80), report ID 2: power down, sleep, wake up.
//   3. Consumer / Consumer Control (0x0C/0x01), report ID 3: an array of one 16-bit usage,
//      logical and usage range 0..0x0FFF.
//   4. Vendor 0xFF1C / 0x92, report ID 4: 63 bytes input and 63 bytes output.
const std::vector<uint8_t>& SimCommandInterfaceDescriptor();

// The headset's interface 3: one top-level collection, Consumer / Consumer Control (0x0C/0x01),
// that carries everything the headset exchanges:
//   report ID 1: volume up, volume down and mute buttons as input (one byte of bits);
//   report ID 4: 63 bytes input and 63 bytes output (vendor 0xFF1C usages 0x93 and 0x94), the
//                64-byte command protocol of the settings block;
//   report ID 0xFF: 16 bytes output (vendor usage 0x95), the LED registers.
inline constexpr uint16_t kSimHeadsetInterface = 3;
inline constexpr uint8_t kSimHeadsetButtonsReportId = 0x01;
inline constexpr uint8_t kSimHeadsetLedReportId = 0xFF;
inline constexpr size_t kSimHeadsetButtonsInputLength = 2;
inline constexpr size_t kSimHeadsetLedReportLength = 17;
const std::vector<uint8_t>& SimHeadsetInterfaceDescriptor();

}  // namespace vantor
