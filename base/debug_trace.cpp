/*
 * Decides once whether tracing is on and, when it is, writes each message as one prefixed line to
 * standard error.
 */
#include "base/debug_trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vantor {

bool DebugTraceEnabled() {
  // Cached at the first call, so a later change to VANTOR_DEBUG has no effect.
  static const bool enabled = [] {
    const char* value = std::getenv("VANTOR_DEBUG");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
  }();
  return enabled;
}

void DebugTrace(std::string_view message) {
  if (!DebugTraceEnabled()) return;
  static std::mutex lock;  // keeps lines from different threads whole
  std::lock_guard guard(lock);
  std::fprintf(stderr, "[vantor] %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace vantor
