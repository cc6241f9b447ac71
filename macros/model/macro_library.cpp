#include "macros/model/macro_library.h"

#include <strings.h>

#include "profiles/model/json_access.h"
#include "profiles/model/json_file.h"

namespace vantor {

std::string_view MacroLibraryFileName(std::string_view typeName) {
  const std::string name(typeName);
  if (strcasecmp(name.c_str(), "mouse") == 0 || strcasecmp(name.c_str(), "keyboard") == 0) return "macro.config";
  return "zentik_macro.config";
}

std::optional<std::vector<std::string>> ReadMacroNames(const std::string& path) {
  const Json::Value library = JsonFile::Read(path);
  const Json::Value& list = Get(library, "MacroInfo");
  if (!list.isArray()) return std::nullopt;
  std::vector<std::string> names;
  names.reserve(list.size());
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) names.push_back(ReadText(Get(Get(list, i), "MacroName")));
  return names;
}

}  // namespace vantor
