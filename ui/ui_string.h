#pragma once
// CDuiString: the toolkit's string. UTF-8 inside (Linux text is UTF-8 end to end); lengths and
// positions are in bytes unless a function says otherwise.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantor::ui {

class CDuiString {
 public:
  CDuiString() = default;
  CDuiString(const char* s) : s_(s ? s : "") {}  // NOLINT: implicit on purpose, as LPCTSTR
  CDuiString(const char* s, int length);
  CDuiString(std::string s) : s_(std::move(s)) {}  // NOLINT
  CDuiString(std::string_view s) : s_(s) {}        // NOLINT
  CDuiString(char c, int count = 1);

  const char* GetData() const { return s_.c_str(); }
  const std::string& str() const { return s_; }
  std::string& str() { return s_; }
  operator const char*() const { return s_.c_str(); }  // NOLINT
  std::string_view view() const { return s_; }

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  char GetAt(int index) const;
  char operator[](int index) const { return GetAt(index); }

  void Assign(const char* s, int length = -1);
  void Append(const char* s);
  CDuiString& operator=(const char* s);
  CDuiString& operator+=(const CDuiString& s);
  CDuiString& operator+=(const char* s);
  CDuiString& operator+=(char c);

  int Compare(const char* s) const;
  int CompareNoCase(const char* s) const;

  void MakeUpper();
  void MakeLower();
  CDuiString Left(int length) const;
  CDuiString Mid(int pos, int length = -1) const;
  CDuiString Right(int length) const;

  int Find(char c, int start = 0) const;
  int Find(const char* s, int start = 0) const;
  int ReverseFind(char c) const;
  int Replace(const char* from, const char* to);

  // printf-style; returns the length.
  int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int FormatV(const char* format, va_list args);

  friend bool operator==(const CDuiString& a, const CDuiString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CDuiString& a, const char* b) { return a.s_ == (b ? b : ""); }
  friend bool operator<(const CDuiString& a, const CDuiString& b) { return a.s_ < b.s_; }
  friend CDuiString operator+(const CDuiString& a, const CDuiString& b) { return CDuiString(a.s_ + b.s_); }
  friend CDuiString operator+(const CDuiString& a, const char* b) { return CDuiString(a.s_ + (b ? b : "")); }
  friend CDuiString operator+(const char* a, const CDuiString& b) { return CDuiString((a ? a : "") + b.s_); }

 private:
  std::string s_;
};

// ASCII case-insensitive comparison; names of controls, tags and attributes are ASCII.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view s);

// UTF-8 helpers for editing: the byte offset of the code point before / after pos.
size_t Utf8Prev(std::string_view s, size_t pos);
size_t Utf8Next(std::string_view s, size_t pos);
size_t Utf8Length(std::string_view s);
// Appends the UTF-8 form of a code point (invalid ones become U+FFFD).
void AppendUtf8(std::string& out, uint32_t codePoint);
// Replaces invalid UTF-8 with U+FFFD so that text from files never upsets pango.
std::string SanitizeUtf8(std::string_view s);

}  // namespace vantor::ui
