/*
 * Formats update dates, reads the one date kept in the update file through JsonFile or writes a
 * new file holding today's, and checks a DPI against a fixed list. TodayUpdateDate supplies the
 * date when the caller has none.
 */
#include "windows/model/settings_data.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "profiles/model/json_file.h"

namespace vantor {

std::string FormatUpdateDate(int year, int month, int day) {
  char text[40];
  // Forty bytes fit three full int values with their signs, the two dashes and the terminator, so
  // snprintf never truncates here.
  std::snprintf(text, sizeof text, "%d-%d-%d", year, month, day);
  return text;
}

std::string TodayUpdateDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return FormatUpdateDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string ReadOrStampUpdateDate(const std::string& path, const std::string& today) {
  const Json::Value document = JsonFile::Read(path);
  if (document.isObject()) {
    const Json::Value& last = document["updatelasttime"];
    // Any other shape, such as a numeric "value", falls through and the file is rewritten with
    // today.
    if (last.isObject() && last["value"].isString()) return last["value"].asString();
  }
  Json::Value fresh(Json::objectValue);
  fresh["updatelasttime"]["value"] = today;
  JsonFile::Write(path, fresh);  // a failed write is not the user's concern: the date is kept
  return today;
}

bool IsAcceptedDpi(int dpi) {
  static constexpr std::array<int, 7> kAccepted{48, 72, 96, 120, 144, 168, 192};
  for (int accepted : kAccepted) {
    if (dpi == accepted) return true;
  }
  return false;
}

}  // namespace vantor
