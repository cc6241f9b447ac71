/*
 * Reads one device kind's list of lighting modes and its list of user custom effects, and maps
 * effect numbers onto library entries. LoadLightNameLists fills LightNameLists from the two files.
 * Naming, the drop-down builder and ReadCustomEffect all go through LibraryEntryForEffect, so a
 * change to its numbers changes all three together. The steps of a custom effect come from a
 * separate file, named by the entry's Guid, in the library's folder.
 */
#include "profiles/model/light_library.h"

#include "base/debug_trace.h"
#include "base/folders.h"
#include "profiles/model/json_access.h"
#include "profiles/model/json_file.h"

namespace vantor {
namespace {

// The array of one kind in a file's top-level array member, or null.
const Json::Value& KindList(const Json::Value& document, const char* member, int lightTableIndex) {
  static const Json::Value null;
  // A negative index would wrap to a huge ArrayIndex, so it is refused here. An index past the end
  // already gives null through Get.
  if (lightTableIndex < 0) return null;
  const Json::Value& list =
      Get(Get(document, member), static_cast<Json::ArrayIndex>(lightTableIndex));
  return list.isArray() ? list : null;
}

}  // namespace

void LoadLightNameLists(const std::string& defaultLightPath, const std::string& lightLibraryPath,
                        int lightTableIndex, LightNameLists& lists) {
  const Json::Value modes = JsonFile::Read(defaultLightPath);
  const Json::Value& modeList = KindList(modes, "DefaultLightName", lightTableIndex);
  if (modeList.isArray()) {
    lists.modeNames.clear();
    lists.modeVisible.clear();
    // Each entry adds one name and one flag, so the two lists stay the same length. A missing
    // LightName reads as "", and a missing visible reads as false.
    for (const Json::Value& entry : modeList) {
      lists.modeNames.push_back(ReadText(Get(entry, "LightName")));
      lists.modeVisible.push_back(ReadFlag(Get(entry, "visible")));
    }
  }
  const Json::Value library = JsonFile::Read(lightLibraryPath);
  const Json::Value& effects = KindList(library, "LightInfo", lightTableIndex);
  if (effects.isArray()) {
    lists.libraryNames.clear();
    for (const Json::Value& entry : effects) {
      lists.libraryNames.push_back(ReadText(Get(entry, "LightName")));
    }
  }
}

std::optional<int> LibraryEntryForEffect(int lightTableIndex, int effect) {
  switch (lightTableIndex) {
    case kLightTableKeyboard:
      // Example: keyboard effect 30 plays library entry 4, while effects 0 to 25 are plain modes.
      if (effect >= 26) return effect - 26;
      break;
    case kLightTableMouse:
      if (effect == 9) return 0;
      // Mouse effect 10 is neither 9 nor 11 or more, so it has no entry. Effect 11 gives entry 1,
      // because entry 0 belongs to effect 9.
      if (effect >= 11) return effect - 10;
      break;
    case kLightTablePad:
    case kLightTableHeadset:
      if (effect == 5) return 0;
      if (effect >= 9) return effect - 8;
      break;
    default:
      break;
  }
  return std::nullopt;
}

std::string LibraryEffectName(const LightNameLists& lists, int lightTableIndex, int effect) {
  const std::optional<int> entry = LibraryEntryForEffect(lightTableIndex, effect);
  // An effect mapped to an entry the library does not have yet gives "", not the mode's name.
  if (!entry || static_cast<size_t>(*entry) >= lists.libraryNames.size()) return "";
  return lists.libraryNames[static_cast<size_t>(*entry)];
}

EffectName NameOfEffect(const LightNameLists& lists, int lightTableIndex, int effect) {
  // For a custom-sequence number the library decides even when it has no name. The result is then
  // empty text with isTextId false, not the mode's key.
  if (LibraryEntryForEffect(lightTableIndex, effect)) return {LibraryEffectName(lists, lightTableIndex, effect), false};
  if (effect < 0 || static_cast<size_t>(effect) >= lists.modeNames.size()) return {};
  return {lists.modeNames[static_cast<size_t>(effect)], true};
}

std::vector<LightModeEntry> BuildModeEntries(const LightNameLists& lists, int lightTableIndex) {
  // The setting keeps its effect in one byte.
  constexpr size_t kMaxEffects = 256;
  std::vector<LightModeEntry> entries;
  // The entry's name, or nullptr when the effect is not mapped or the library list is too short.
  auto libraryEntry = [&](int effect) -> const std::string* {
    const std::optional<int> entry = LibraryEntryForEffect(lightTableIndex, effect);
    if (!entry || static_cast<size_t>(*entry) >= lists.libraryNames.size()) return nullptr;
    return &lists.libraryNames[static_cast<size_t>(*entry)];
  };
  // Modes past 256 are dropped, because an effect number must fit in the setting's byte.
  for (size_t n = 0; n < lists.modeNames.size() && n < kMaxEffects; ++n) {
    const int effect = static_cast<int>(n);
    if (LibraryEntryForEffect(lightTableIndex, effect)) {
      const std::string* name = libraryEntry(effect);
      // A custom-sequence number with no library entry keeps its mode key but is hidden.
      entries.push_back(name ? LightModeEntry{*name, false, true} : LightModeEntry{lists.modeNames[n], true, false});
    } else {
      entries.push_back({lists.modeNames[n], true, n < lists.modeVisible.size() && lists.modeVisible[n]});
    }
  }
  // Numbering continues after the last mode. Example: 30 keyboard modes and six library entries
  // give 30 and 31 as entries 4 and 5, and 32 stops the loop. The loop stops at the first number
  // with no library name, including a number that is not a custom sequence.
  for (size_t n = entries.size(); n < kMaxEffects; ++n) {
    const std::string* name = libraryEntry(static_cast<int>(n));
    if (!name) break;
    entries.push_back({*name, false, true});
  }
  return entries;
}

std::vector<CustomEffectStep> ReadEffectSteps(const Json::Value& effectDocument) {
  std::vector<CustomEffectStep> steps;
  const Json::Value& list = Get(effectDocument, "LEDEffectList");
  // ArraySize is 0 for a missing or non-array list, so such a document gives no steps. A
  // non-object element gives a step of zeros.
  for (Json::ArrayIndex i = 0; i < ArraySize(list); ++i) {
    const Json::Value& step = list[i];
    CustomEffectStep s;
    // Each of these fields keeps only its low byte: 300 becomes 44.
    s.regMode = ReadByte(Get(step, "LEDREGMode"));
    s.brightness = ReadByte(Get(step, "LEDBrightness"));
    s.speed = ReadByte(Get(step, "LEDSpeed"));
    s.direction = ReadByte(Get(step, "LEDDirection"));
    s.multiColor = ReadByte(Get(step, "LEDMultiColor"));
    s.red = ReadByte(Get(step, "red"));
    s.green = ReadByte(Get(step, "green"));
    s.blue = ReadByte(Get(step, "blue"));
    // Time and "Cyle" keep the full 32-bit value.
    s.time = ReadInt(Get(step, "Time"));
    s.cycle = ReadInt(Get(step, "Cyle"));
    steps.push_back(s);
  }
  return steps;
}

std::vector<CustomEffectStep> ReadCustomEffect(const Json::Value& library,
                                               const std::string& libraryFolder,
                                               int lightTableIndex, int effect) {
  const std::optional<int> entry = LibraryEntryForEffect(lightTableIndex, effect);
  if (!entry) return {};
  const Json::Value& effects = KindList(library, "LightInfo", lightTableIndex);
  const std::string guid =
      ReadText(Get(Get(effects, static_cast<Json::ArrayIndex>(*entry)), "Guid"));
  // An entry with no Guid, or a Guid that is not a string, gives no steps, so no file named
  // ".light" is ever opened.
  if (guid.empty()) return {};
  if (!IsPlainFileName(guid)) {
    DebugTrace("light library: effect identifier refused: " + guid);
    return {};
  }
  // Plain concatenation: libraryFolder must be empty or end in a separator, as LoadLightLibrary
  // makes it.
  return ReadEffectSteps(JsonFile::Read(libraryFolder + guid + ".light"));
}

}  // namespace vantor
