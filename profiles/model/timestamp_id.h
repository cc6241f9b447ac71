#pragma once
// Identifiers made from the local time, "%d_%02d_%02d_%02d_%02d_%02d_%03d" (year, month, day,
// hour, minute, second, millisecond): profile UUIDs and macro identifiers, which name their
// files. Within one process every call gives a different identifier: a call in the same
// millisecond as the one before takes the next millisecond, so no new profile or macro can
// overwrite another one's file.

#include <cstdint>
#include <string>

namespace vantor {

struct TimestampParts {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// 7 March 2024, 15:04:09.321 gives "2024_03_07_15_04_09_321".
std::string FormatTimestampId(const TimestampParts& parts);
// The local time of a moment given in milliseconds since the Unix epoch.
TimestampParts LocalTimestampParts(int64_t unixMs);
std::string MakeTimestampId();

}  // namespace vantor
