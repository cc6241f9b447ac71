#pragma once
// The devices of the program's --demo mode: a virtual mouse, mouse pad and headset, plugged.

#include <memory>
#include <string_view>

#include "sim/sim_backend.h"

namespace vantor {

inline constexpr std::string_view kDemoMouseName = "mouse0";
inline constexpr std::string_view kDemoPadName = "pad0";
inline constexpr std::string_view kDemoHeadsetName = "headset0";

// A SimHidBackend with a SimMouse plugged as "sim:/mouse0", a SimMousePad as "sim:/pad0" and a
// SimHeadset as "sim:/headset0" (reach them with DeviceAs<SimMouse>(kDemoMouseName) and so on).
// The headset is bound through the device table's simulated rows.
std::shared_ptr<SimHidBackend> MakeDemoBackend();

}  // namespace vantor
