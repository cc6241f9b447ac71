#pragma once
// The program's registered window messages (numbers given by name, the same in every process
// that registers the same name) and the process-wide main window handle the workers post to.

#include <cstdint>

#include "platform/message_loop.h"

namespace vantor {

struct AppMessages {
  uint32_t activateInstance = 0;    // a second start asks the running one to come to the front
  uint32_t setWndRelay = 0;         // relayed to the settings window
  uint32_t lightStatusChanged = 0;  // this program switched the lights on or off
  uint32_t lightStatusSet = 0;      // another program asks to switch them
  uint32_t worktoolQuery = 0;       // the service tool asks for the device list
};

AppMessages& RegisteredMessages();
// Registers activateInstance under the application name; false when no number was given.
bool RegisterActivateMessage();
// Registers the other four, in their fixed order.
void RegisterWindowRelayMessages();

// The main window, for threads that post to it.
WindowHandle MainWindowHandle();
void SetMainWindowHandle(WindowHandle window);

}  // namespace vantor
