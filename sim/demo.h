#pragma once
// The devices of the program's --demo mode: a virtual mouse, mouse pad, headset and keyboard,
// plugged.

#include <memory>
#include <string_view>

#include "sim/sim_backend.h"

namespace vantor {

inline constexpr std::string_view kDemoMouseName = "mouse0";
inline constexpr std::string_view kDemoPadName = "pad0";
inline constexpr std::string_view kDemoHeadsetName = "headset0";
inline constexpr std::string_view kDemoKeyboardName = "keyboard0";

// A SimHidBackend with a SimMouse plugged as "sim:/mouse0", a SimMousePad as "sim:/pad0", a
// SimHeadset as "sim:/headset0" and a SimKeyboard as "sim:/keyboard0" (reach them with
// DeviceAs<SimMouse>(kDemoMouseName) and so on). The headset and the keyboard are bound through
// the device table's simulated rows.
std::shared_ptr<SimHidBackend> MakeDemoBackend();

}  // namespace vantor
