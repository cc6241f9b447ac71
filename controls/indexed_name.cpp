/*
 * Splits a name into the text up to and including its last underscore and the number after it, so
 * "DPI_slider_2" gives prefix "DPI_slider_" and index 2.
 */
#include "controls/indexed_name.h"

#include <cctype>
#include <climits>

namespace vantor {

std::optional<IndexedName> SplitIndexedName(std::string_view name) {
  const size_t underscore = name.rfind('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  IndexedName out;
  out.prefix = std::string(name.substr(0, underscore + 1));
  // Read like atoi: optional sign, leading digits, the rest ignored; clamp rather than overflow.
  std::string_view rest = name.substr(underscore + 1);
  size_t i = 0;
  bool negative = false;
  if (i < rest.size() && (rest[i] == '-' || rest[i] == '+')) negative = rest[i++] == '-';
  long long value = 0;
  for (; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])); ++i) {
    value = value * 10 + (rest[i] - '0');
    // Every step caps at INT_MAX, so "key_99999999999" gives INT_MAX, "key_-5" gives -5 and
    // "key_x" gives 0.
    if (value > INT_MAX) value = INT_MAX;
  }
  out.index = static_cast<int>(negative ? -value : value);
  return out;
}

}  // namespace vantor
