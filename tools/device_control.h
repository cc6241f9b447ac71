#pragma once
// vantorctl's device commands: the devices connected, and their settings read and set through
// the same profile files and the same reports as the program. See DeviceUsage().

#include <string>
#include <vector>

namespace vantor {

const char* DeviceUsage();
// args: what follows "device" on the command line. Returns the exit status.
int RunDeviceCommand(const std::vector<std::string>& args);

}  // namespace vantor
