#pragma once
// The light library files: "default_light.json" (installation data: each kind's lighting modes,
// their names as language keys and whether the mode drop-down offers them), the user's light
// library "zentik_light.config" (named custom effects per kind) and one effect file per custom
// effect, its identifier followed by ".light", holding the effect's steps. The program only
// reads these files.
//
// One numbering serves the effect steps and the effect names: the library list of a kind is
// "LightInfo"[light table index], and the n-th effect number that plays a custom sequence on
// that kind plays (and is named by) entry n of the list. Effect files are looked for in the
// folder of the library file, the user data folder.

#include <json/json.h>

#include <optional>
#include <string>
#include <vector>

#include "profiles/model/profile_records.h"

namespace vantor {

// The name of the user's light library, which every kind shares; its file is this name
// followed by ".config" in the kind's user data folder.
inline constexpr const char* kUserLightLibraryName = "zentik_light";

// Index of each kind in the arrays of "default_light.json" and "zentik_light.config".
inline constexpr int kLightTableKeyboard = 0;
inline constexpr int kLightTableMouse = 1;
inline constexpr int kLightTablePad = 2;
inline constexpr int kLightTableHeadset = 3;

struct LightNameLists {
  std::vector<std::string> modeNames;  // language keys, entry n is mode n
  std::vector<bool> modeVisible;       // paired with modeNames by position
  std::vector<std::string> libraryNames;
};

// Refills the lists of one kind. Each list is replaced only when its file reads and holds an
// array for the light table index; otherwise it stays as it was.
void LoadLightNameLists(const std::string& defaultLightPath, const std::string& lightLibraryPath,
                        int lightTableIndex, LightNameLists& lists);

// The library entry that effect plays on the kind, or nothing when the effect is not a custom
// sequence there. Keyboard: 26, 27, ... give 0, 1, ...; mouse: 9 gives 0, 11, 12, ... give 1,
// 2, ...; mouse pad and headset: 5 gives 0, 9, 10, ... give 1, 2, ....
std::optional<int> LibraryEntryForEffect(int lightTableIndex, int effect);
// The library name shown for such an effect; "" when there is none.
std::string LibraryEffectName(const LightNameLists& lists, int lightTableIndex, int effect);

// How an effect is named on the kind: a custom sequence by its library entry's name, any other
// effect by its mode's name, a language key. Empty when the list has no such entry.
struct EffectName {
  std::string text;
  bool isTextId = false;
};
EffectName NameOfEffect(const LightNameLists& lists, int lightTableIndex, int effect);

// One entry of a kind's mode drop-down; entry n chooses effect n.
struct LightModeEntry {
  std::string text;
  bool isTextId = true;  // a language key; library effects are named by the user's own text
  bool visible = false;
  bool operator==(const LightModeEntry&) const = default;
};
// The kind's drop-down: its modes from "default_light.json", with the effect numbers that play
// a custom sequence named and offered by the library entry they play (hidden while the library
// has no such entry), and the library's further entries at the numbers after the last mode.
std::vector<LightModeEntry> BuildModeEntries(const LightNameLists& lists, int lightTableIndex);

// The steps of an effect document: one per element of "LEDEffectList", none without it.
std::vector<CustomEffectStep> ReadEffectSteps(const Json::Value& effectDocument);
// The steps that effect plays on the kind: the entry's "Guid" + ".light" in libraryFolder. An
// identifier that is not a plain file name is refused (no steps), never followed.
std::vector<CustomEffectStep> ReadCustomEffect(const Json::Value& library,
                                               const std::string& libraryFolder,
                                               int lightTableIndex, int effect);

}  // namespace vantor
