#pragma once
// Developer trace: silent unless the environment variable VANTOR_DEBUG is set (to anything but
// "0"), then one line per call on standard error. Stands where a Windows program would use the
// debugger output; users never see it.

#include <string_view>

namespace vantor {

bool DebugTraceEnabled();
void DebugTrace(std::string_view message);

}  // namespace vantor
