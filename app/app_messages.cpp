/*
 * Keeps the registered message numbers in one function-local static record and the main window
 * handle in an atomic, so posting threads read it without a lock. Fields stay 0 until the two
 * register functions run.
 */
#include "app/app_messages.h"

#include <atomic>

#include "base/folders.h"

namespace vantor {

namespace {
std::atomic<WindowHandle> g_mainWindow{kNoWindow};
}

AppMessages& RegisteredMessages() {
  static AppMessages messages;
  return messages;
}

bool RegisterActivateMessage() {
  const uint32_t number = RegisterWindowMessage(kApplicationName);
  RegisteredMessages().activateInstance = number;
  // The number is stored even when it falls outside this range. Only the return value reports the
  // failure.
  return number >= kFirstRegisteredMessage && number <= 0xFFFF;
}

void RegisterWindowRelayMessages() {
  AppMessages& m = RegisteredMessages();
  m.setWndRelay = RegisterWindowMessage("{4695579F-999A-41d4-9FAF-EFFCE93EBF15}");
  m.lightStatusChanged = RegisterWindowMessage("{4695579F-999A-41d4-9FAF-EFFCE93EBF16}");
  m.lightStatusSet = RegisterWindowMessage("{4695579F-999A-41d4-9FAF-EFFCE93EBF17}");
  m.worktoolQuery = RegisterWindowMessage("{4695579F-999A-41d4-9FAF-EFFCE93EBF18}");
}

WindowHandle MainWindowHandle() { return g_mainWindow.load(); }

void SetMainWindowHandle(WindowHandle window) { g_mainWindow.store(window); }

}  // namespace vantor
