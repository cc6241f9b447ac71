/*
 * Implements CDuiString over one std::string in which every index and length is a byte count.
 * Out-of-range arguments are clamped, or give an empty, -1 or zero result, and never throw. Below
 * the class are free helpers: ASCII case folding and comparison, plus UTF-8 routines that step
 * over code points, count them, encode one, and repair invalid input. SanitizeUtf8 relies on
 * AppendUtf8 to write U+FFFD, and the window code relies on Utf8Next to walk text that has already
 * been sanitized.
 */
#include "ui/ui_string.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace vantor::ui {

// A negative length takes the whole C string. Otherwise copying stops at the first NUL inside the
// length: for ("ab\0c", 4), strnlen gives 2 and the string holds "ab".
CDuiString::CDuiString(const char* s, int length) {
  if (!s) return;
  if (length < 0) s_ = s;
  else s_.assign(s, strnlen(s, static_cast<size_t>(length)));
}

// A negative count clamps to 0 and gives an empty string.
CDuiString::CDuiString(char c, int count) : s_(static_cast<size_t>(std::max(0, count)), c) {}

// Out-of-range indexes return '\0' instead of throwing, and operator[] goes through this check
// too.
char CDuiString::GetAt(int index) const {
  if (index < 0 || index >= GetLength()) return '\0';
  return s_[static_cast<size_t>(index)];
}

void CDuiString::Assign(const char* s, int length) { *this = CDuiString(s, length); }
void CDuiString::Append(const char* s) {
  if (s) s_ += s;
}
CDuiString& CDuiString::operator=(const char* s) {
  s_ = s ? s : "";
  return *this;
}
CDuiString& CDuiString::operator+=(const CDuiString& s) {
  s_ += s.s_;
  return *this;
}
CDuiString& CDuiString::operator+=(const char* s) {
  Append(s);
  return *this;
}
CDuiString& CDuiString::operator+=(char c) {
  s_ += c;
  return *this;
}

int CDuiString::Compare(const char* s) const { return std::strcmp(s_.c_str(), s ? s : ""); }
int CDuiString::CompareNoCase(const char* s) const { return strcasecmp(s_.c_str(), s ? s : ""); }

void CDuiString::MakeUpper() {
  for (char& c : s_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
void CDuiString::MakeLower() { s_ = ToLowerAscii(s_); }

CDuiString CDuiString::Left(int length) const {
  // Both ends are clamped: Left(10) on "abc" gives "abc", and Left(-1) gives "".
  return CDuiString(s_.substr(0, static_cast<size_t>(std::clamp(length, 0, GetLength()))));
}
// A negative pos counts as 0, and a negative length means up to the end. A length past the end is
// cut short by substr.
CDuiString CDuiString::Mid(int pos, int length) const {
  if (pos < 0) pos = 0;
  if (pos >= GetLength()) return CDuiString();
  const size_t n = length < 0 ? std::string::npos : static_cast<size_t>(length);
  return CDuiString(s_.substr(static_cast<size_t>(pos), n));
}
CDuiString CDuiString::Right(int length) const {
  // After clamping, the suffix starts at size minus length: Right(2) on "abcd" starts at 4 - 2 = 2
  // and gives "cd".
  length = std::clamp(length, 0, GetLength());
  return CDuiString(s_.substr(s_.size() - static_cast<size_t>(length)));
}

int CDuiString::Find(char c, int start) const {
  // start may equal the length; that search simply finds nothing and returns -1.
  if (start < 0 || start > GetLength()) return -1;
  const size_t at = s_.find(c, static_cast<size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}
int CDuiString::Find(const char* s, int start) const {
  if (!s || start < 0 || start > GetLength()) return -1;
  const size_t at = s_.find(s, static_cast<size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}
int CDuiString::ReverseFind(char c) const {
  const size_t at = s_.rfind(c);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}
int CDuiString::Replace(const char* from, const char* to) {
  // An empty pattern would match at every position, so it replaces nothing and returns 0.
  if (!from || !*from) return 0;
  const std::string f(from), t(to ? to : "");
  int count = 0;
  // Searching resumes after the inserted text, so a replacement that contains the pattern is not
  // scanned again. For "a" to "aa" on "aa": a match at 0 gives "aaa", the next search starts at 2
  // and gives "aaaa", the one after starts at 4 and ends, so the count is 2.
  for (size_t at = s_.find(f); at != std::string::npos; at = s_.find(f, at + t.size())) {
    s_.replace(at, f.size(), t);
    ++count;
  }
  return count;
}

int CDuiString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = FormatV(format, args);
  va_end(args);
  return n;
}

int CDuiString::FormatV(const char* format, va_list args) {
  va_list copy;
  // The first vsnprintf consumes its va_list, so measuring works on a copy and leaves args intact
  // for the real write.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // On an encoding error the string is cleared and 0 is returned.
  if (n < 0) {
    s_.clear();
    return 0;
  }
  // One extra byte is allocated for the terminator that vsnprintf writes; resize then trims it
  // off.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  s_ = std::move(out);
  return n;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Casting to unsigned char keeps bytes above 0x7F valid arguments for tolower. Such bytes
    // compare exactly.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A continuation byte has the form 10xxxxxx.
static bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A pos past the end is clamped. The loop steps back over continuation bytes to the lead byte and
// stops at 0. For "aé" (61 C3 A9) with pos 3, it starts at 2, which is a continuation byte, and
// returns 1.
size_t Utf8Prev(std::string_view s, size_t pos) {
  if (pos == 0) return 0;
  pos = std::min(pos, s.size()) - 1;
  while (pos > 0 && IsContinuation(s[pos])) --pos;
  return pos;
}

// Returns the size when pos is at or past the end. For "aé" with pos 1, it moves to 2, skips that
// continuation byte and returns 3.
size_t Utf8Next(std::string_view s, size_t pos) {
  if (pos >= s.size()) return s.size();
  ++pos;
  while (pos < s.size() && IsContinuation(s[pos])) ++pos;
  return pos;
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  // Counts the bytes that are not continuation bytes, so a stray continuation byte in invalid
  // input is not counted.
  for (char c : s) n += IsContinuation(c) ? 0 : 1;
  return n;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  // Surrogates and values above U+10FFFF are written as U+FFFD.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A byte that cannot start a sequence (a continuation byte or 0xF8 and above) leaves len at 0 and
// is rejected. A sequence cut off by the end of the input is also rejected.
std::string SanitizeUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      len = 1;
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    }
    bool ok = len > 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are refused as well.
    static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin holds the smallest code point each length may encode. C0 80 decodes to 0 with len 2,
    // which is below 0x80, so it is refused.
    if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    // A zero byte is replaced too, so the output never contains one.
    if (ok && cp == 0) ok = false;
    if (ok) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      // Only one byte is consumed on failure, so decoding resumes at the next byte and each bad
      // byte gets its own U+FFFD.
      AppendUtf8(out, 0xFFFD);
      ++i;
    }
  }
  return out;
}

}  // namespace vantor::ui
