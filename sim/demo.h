#pragma once
// The devices of the program's --demo mode: a virtual mouse and mouse pad, plugged.

#include <memory>
#include <string_view>

#include "sim/sim_backend.h"

namespace vantor {

inline constexpr std::string_view kDemoMouseName = "mouse0";
inline constexpr std::string_view kDemoPadName = "pad0";

// A SimHidBackend with a SimMouse plugged as "sim:/mouse0" and a SimMousePad as "sim:/pad0"
// (reach them with DeviceAs<SimMouse>(kDemoMouseName) and DeviceAs<SimMousePad>(kDemoPadName)).
std::shared_ptr<SimHidBackend> MakeDemoBackend();

}  // namespace vantor
