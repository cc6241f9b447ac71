/*
 * Formats local-time identifiers and hands out ones that never repeat within a process.
 * MakeTimestampId reads the system clock in milliseconds, moves that value past the last one
 * handed out, then turns it into local date parts and formats them.
 */
#include "profiles/model/timestamp_id.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace vantor {

std::string FormatTimestampId(const TimestampParts& p) {
  char text[64];
  std::snprintf(text, sizeof text, "%d_%02d_%02d_%02d_%02d_%02d_%03d", p.year, p.month, p.day,
                p.hour, p.minute, p.second, p.millisecond);
  return text;
}

TimestampParts LocalTimestampParts(int64_t unixMs) {
  // Floor division, so that moments before 1970 keep a millisecond in 0..999.
  int64_t seconds = unixMs / 1000;
  // C++ division truncates toward zero, so -1 ms first gives second 0 and millisecond -1; the step
  // below turns that into second -1 and millisecond 999.
  int64_t millisecond = unixMs % 1000;
  if (millisecond < 0) {
    millisecond += 1000;
    --seconds;
  }
  const auto time = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&time, &local);
  TimestampParts parts;
  parts.year = local.tm_year + 1900;
  parts.month = local.tm_mon + 1;
  parts.day = local.tm_mday;
  parts.hour = local.tm_hour;
  parts.minute = local.tm_min;
  parts.second = local.tm_sec;
  parts.millisecond = static_cast<int>(millisecond);
  return parts;
}

std::string MakeTimestampId() {
  static std::atomic<int64_t> last{0};
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  // Take the later of now and the millisecond after the last identifier handed out.
  int64_t previous = last.load();
  int64_t chosen;
  do {
    // When another thread got in first, compare_exchange_weak reloads previous and the loop
    // retries. For example, two calls made in millisecond 5000 get 5000 and 5001.
    chosen = now > previous ? now : previous + 1;
  } while (!last.compare_exchange_weak(previous, chosen));
  return FormatTimestampId(LocalTimestampParts(chosen));
}

}  // namespace vantor
