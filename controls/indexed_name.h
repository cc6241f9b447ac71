#pragma once
// Controls that come in numbered series are named prefix + index ("DPI_slider_2", "key_7"); the
// main window and the pages split such names at the last underscore.

#include <optional>
#include <string>
#include <string_view>

namespace vantor {

struct IndexedName {
  std::string prefix;  // up to and including the last '_'
  int index = 0;       // the decimal value of the rest; text without digits reads as 0
};

// Nothing when the name has no '_'.
std::optional<IndexedName> SplitIndexedName(std::string_view name);

}  // namespace vantor
