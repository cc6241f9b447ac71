#pragma once
// The one JSON file reader and writer of the program: profiles, profile lists, the light library,
// macros, recoil patterns, the language list and the settings files all go through it. Text is
// UTF-8; comments are allowed when reading; writing gives jsoncpp's styled form and a line break
// and always replaces the file atomically.

#include <json/json.h>

#include <string>
#include <string_view>

namespace vantor {

// Deeper documents are refused before jsoncpp's recursive reader sees them. Real documents nest
// at most eight levels.
inline constexpr int kMaxJsonDepth = 128;

class JsonFile {
 public:
  // The whole file, or "" when it is missing, unreadable, not a regular file, too large
  // (kMaxReadFileBytes) or not read whole.
  static std::string readjsonFile(const std::string& path);
  // The parsed document, or null when the text is empty, does not parse or nests too deeply.
  static Json::Value Read(const std::string& path);
  // Styled text and a line break, written atomically. False when nothing was written (the old
  // file, if any, is then unchanged).
  static bool Write(const std::string& path, const Json::Value& value);

  // The parsing behind Read, for text from elsewhere. A UTF-8 byte order mark is skipped.
  static Json::Value Parse(std::string_view text);
  // The text Write puts into a file.
  static std::string StyledText(const Json::Value& value);
};

}  // namespace vantor
