#include "platform/ini_file.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "base/file_io.h"

namespace vantor {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, const std::string& path) {
  const ReadResult read = ReadWholeFile(path, 1024 * 1024);
  if (read.status != ReadStatus::Ok) return std::string(fallback);
  std::istringstream in(read.bytes);
  bool inSection = false;
  bool seenSection = false;
  for (std::string text; std::getline(in, text);) {
    const std::string_view line = Trim(text);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      if (inSection) break;
      inSection = !seenSection && SameName(Trim(line.substr(1, line.size() - 2)), section);
      seenSection = seenSection || inSection;
      continue;
    }
    const size_t equals = line.find('=');
    if (inSection && equals != std::string_view::npos && SameName(Trim(line.substr(0, equals)), key)) {
      return std::string(Trim(line.substr(equals + 1)));
    }
  }
  return std::string(fallback);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
      key.find('=') != std::string_view::npos || section.find(']') != std::string_view::npos ||
      Trim(key).empty()) {
    return false;
  }
  std::vector<std::string> lines;
  ReadResult read = ReadWholeFile(path, 1024 * 1024);
  if (read.status == ReadStatus::Ok) {
    std::istringstream in(read.bytes);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
    }
  } else if (read.status != ReadStatus::Missing) {
    return false;  // never replace a file we could not read
  }

  const std::string entry = std::string(key) + "=" + std::string(value);
  bool inSection = false;
  size_t sectionEnd = std::string::npos;  // where a new key of the section goes
  bool written = false;
  for (size_t i = 0; i < lines.size() && !written; ++i) {
    const std::string_view line = Trim(lines[i]);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      if (inSection) break;
      inSection = SameName(Trim(line.substr(1, line.size() - 2)), section);
      if (inSection) sectionEnd = i + 1;
      continue;
    }
    if (!inSection) continue;
    const size_t equals = line.find('=');
    if (equals != std::string_view::npos && SameName(Trim(line.substr(0, equals)), key)) {
      lines[i] = entry;
      written = true;
    } else if (!line.empty()) {
      sectionEnd = i + 1;
    }
  }
  if (!written) {
    if (sectionEnd == std::string::npos) {
      lines.push_back("[" + std::string(section) + "]");
      lines.push_back(entry);
    } else {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
    }
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return WriteFileAtomic(path, text);
}

}  // namespace vantor
