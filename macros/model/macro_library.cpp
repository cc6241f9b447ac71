#include "macros/model/macro_library.h"

#include <strings.h>

#include "base/debug_trace.h"
#include "base/folders.h"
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

std::optional<std::vector<std::vector<MacroEvent>>> ReadMacroLibraryEvents(const std::string& folder,
                                                                           std::string_view libraryFileName) {
  const Json::Value library = JsonFile::Read(folder + std::string(libraryFileName));
  const Json::Value& list = Get(library, "MacroInfo");
  if (!list.isArray()) return std::nullopt;
  std::vector<std::vector<MacroEvent>> macros;
  macros.reserve(list.size());
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    const std::string guid = ReadText(Get(Get(list, i), "Guid"));
    std::vector<MacroEvent> events;
    if (guid.empty()) {
      // No identifier, no file.
    } else if (IsPlainFileName(guid + ".mac")) {
      events = ReadMacroEvents(JsonFile::Read(folder + guid + ".mac"));
    } else {
      DebugTrace("macro library: macro identifier refused: " + guid);
    }
    macros.push_back(std::move(events));
  }
  return macros;
}

}  // namespace vantor
