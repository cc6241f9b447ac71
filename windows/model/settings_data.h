#pragma once
// What the settings window keeps on disk and the window sizes every auxiliary window accepts.

#include <optional>
#include <string>

namespace vantor {

inline constexpr const char* kUpdateTimeFile = "updatetime.config";

// Year, month and day as "%d-%d-%d" (no leading zeros: 2024-3-7).
std::string FormatUpdateDate(int year, int month, int day);
// Today's local date in that form.
std::string TodayUpdateDate();

// The date of the first opening kept in the file at path: the stored one, or, when the file is
// missing, unreadable or holds no date, today (given) written into a new file. The stored date is
// never changed afterwards.
std::string ReadOrStampUpdateDate(const std::string& path, const std::string& today);

// The DPI values windows accept: 48, 72, 96, 120, 144, 168 and 192.
bool IsAcceptedDpi(int dpi);

}  // namespace vantor
