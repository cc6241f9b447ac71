/*
 * Loads a JSON file as whole text, screens that text for deep nesting with a cheap scan, and only
 * then parses it with jsoncpp. Every failure becomes a null value with a trace: a missing file,
 * empty text, nesting that is too deep, a parse error or an exception. Writing renders the styled
 * form and hands it to the atomic file writer.
 */
#include "profiles/model/json_file.h"

#include <exception>

#include "base/debug_trace.h"
#include "base/file_io.h"

namespace vantor {
namespace {

// True when no array or object in text nests deeper than kMaxJsonDepth. Brackets inside strings
// and comments do not count.
bool NestingWithinLimit(std::string_view text) {
  // The scan only counts brackets and does not check that they match. A stray closing bracket at
  // depth 0 is ignored, so depth never goes negative.
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        // A backslash skips the next character, so an escaped quote does not end the string. An
        // unterminated string runs to the end of the text.
        if (text[i] == '\\') ++i;
      }
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return true;  // the parser reports the open comment
      i = end + 1;
    } else if (c == '[' || c == '{') {
      // The check runs on each opening bracket: with the limit at 128, the 129th nested opening
      // bracket refuses the document.
      if (++depth > kMaxJsonDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace

std::string JsonFile::readjsonFile(const std::string& path) {
  ReadResult result = ReadWholeFile(path);
  DebugTrace("readjsonFile 错误吗：：" + std::to_string(result.error));
  if (result.status == ReadStatus::TooLarge) {
    DebugTrace("readjsonFile: " + path + " is larger than " + std::to_string(kMaxReadFileBytes) +
               " bytes, not read");
  } else if (result.status == ReadStatus::NotAFile) {
    DebugTrace("readjsonFile: " + path + " is not a regular file, not read");
  }
  return std::move(result.bytes);
}

Json::Value JsonFile::Read(const std::string& path) {
  const std::string text = readjsonFile(path);
  if (text.empty()) {
    DebugTrace("JsonFile::Read: no text in " + path);
    return Json::Value();
  }
  return Parse(text);
}

Json::Value JsonFile::Parse(std::string_view text) {
  // Only the three-byte UTF-8 mark is stripped. Text that is empty after it reads as null, like an
  // empty file.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (text.empty()) return Json::Value();
  if (!NestingWithinLimit(text)) {
    DebugTrace("JsonFile: document nests deeper than " + std::to_string(kMaxJsonDepth) +
               " levels, refused");
    return Json::Value();
  }
  Json::Value root;
  Json::Reader reader;  // all features: comments allowed, any value at the root
  try {
    // After a failed parse, root may hold part of a document; returning a fresh null discards it.
    if (!reader.parse(text.data(), text.data() + text.size(), root)) return Json::Value();
  } catch (const std::exception& e) {
    // jsoncpp reports some limits (its own stack limit) by throwing.
    DebugTrace(std::string("JsonFile: parse failed: ") + e.what());
    return Json::Value();
  }
  return root;
}

std::string JsonFile::StyledText(const Json::Value& value) {
  Json::StyledWriter writer;
  return writer.write(value) + "\n";
}

bool JsonFile::Write(const std::string& path, const Json::Value& value) {
  return WriteFileAtomic(path, StyledText(value));
}

}  // namespace vantor
