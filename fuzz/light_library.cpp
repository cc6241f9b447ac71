// The light library files as the light panels read them: the same text as
// "default_light.json", as the user's "zentik_light.config" and as an effect file (".light")
// that the library's entries name, for every kind's table.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "profiles/model/json_file.h"
#include "profiles/model/light_library.h"
#include "profiles/model/profile_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  const std::string_view text = fuzz::Text(data, size);
  const std::string defaultLight = fuzz::PutFile("default_light.json", text);
  const std::string library = fuzz::PutFile(std::string(kUserLightLibraryName) + ".config", text);
  // The effect file that seeds name by their "Guid".
  fuzz::PutFile("20240101120000000.light", text);
  const Json::Value document = JsonFile::Parse(text);
  ReadEffectSteps(document);

  for (int table = kLightTableKeyboard; table <= kLightTableHeadset + 1; ++table) {
    LightNameLists lists;
    LoadLightNameLists(defaultLight, library, table, lists);
    BuildModeEntries(lists, table);
    for (int effect = -1; effect < 40; ++effect) {
      NameOfEffect(lists, table, effect);
      if (LibraryEntryForEffect(table, effect)) {
        ReadCustomEffect(document, fuzz::ScratchFolder(), table, effect);
      }
    }
  }

  // A profile document's selected effect played from the library.
  for (const ProfileKind& kind : ProfileKinds()) {
    auto profile = MakeProfileDocument(kind);
    profile->SetLightTableIndex(kind.lightTableIndex);
    profile->SetDeviceObject(document);
    profile->GetLightInfo();
    profile->LoadLightLibrary(library);
    profile->GetCustomLightEffect();
  }
  return 0;
}
