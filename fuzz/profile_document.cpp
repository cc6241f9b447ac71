// A profile document as the device pages read it: the file loaded through each kind's document
// class, every getter run on its device object, and what the getters return written back, as a
// page does when the user changes nothing.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "profiles/model/json_file.h"
#include "profiles/model/profile_document.h"

namespace {

using namespace vantor;

// A default document with one empty device, for Load's fallback path.
const std::string& DefaultDocumentPath() {
  static const std::string path = fuzz::PutFile("default.Json", "{\"Device\":[{}]}\n");
  return path;
}

// "Device"[0] when the document has one, else the whole document.
Json::Value FirstDevice(const Json::Value& document) {
  if (!document.isObject()) return document;
  const Json::Value& devices = document["Device"];
  if (!devices.isArray() || devices.empty()) return document;
  return devices[0];
}

void ReadEverything(CBasicProfiledata& document) {
  document.GetLightInfo();
  document.GetLightList();
  document.SetKeyList(document.GetKeyList());
  document.SetLightInfo(document.LastLightSetting());
  if (auto* mouse = dynamic_cast<CMouseProfiledata*>(&document)) {
    mouse->SetDpiStages(mouse->GetDpiStages());
    mouse->SetActiveDpiStage(mouse->GetActiveDpiStage());
    mouse->SetSystemStages(mouse->GetSystemStages());
    mouse->GetCorrectInfo();
  } else if (auto* keyboard = dynamic_cast<CKeyboardProfiledata*>(&document)) {
    keyboard->SetSystemStages(keyboard->GetSystemStages());
    const int group = keyboard->GetCustomLightGroupIndex();
    for (int g : {group, 0, kMaxCustomLightGroups - 1, kMaxCustomLightGroups}) {
      keyboard->SetCustomLightColors(keyboard->GetCustomLightColors(g, 4), g);
    }
    keyboard->SetCustomLightGroupIndex(group);
  } else if (auto* headset = dynamic_cast<CRu6533Profiledata*>(&document)) {
    headset->SetSystemSetStages(headset->GetSystemSetStages());
    for (int preset : {-1, 0, 1, 12, kUserEqPreset, 14}) {
      headset->SetEqBandValues(preset, headset->GetEqBandValues(preset));
    }
    headset->SetCustomEqNames(headset->GetCustomEqNames());
    for (int n : {0, 1, kMaxCustomEqPresets - 1}) {
      headset->SetCustomEqBandValues(n, headset->GetCustomEqBandValues(n));
    }
    headset->RemoveCustomEqPreset(0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const std::string path = fuzz::PutFile("profile.Json", text);
  const Json::Value parsed = JsonFile::Parse(text);
  for (const ProfileKind& kind : ProfileKinds()) {
    auto document = MakeProfileDocument(kind);
    document->SetDefaultPath(DefaultDocumentPath());
    document->SetProfilePath(path);
    // The object as the file holds it, before Load mends anything.
    document->SetDeviceObject(FirstDevice(parsed));
    ReadEverything(*document);
    document->Load(path);
    ReadEverything(*document);
    document->Save();
    fuzz::PutFile("profile.Json", text);
  }
  fuzz::RemoveFile("profile.Json.bak");
  return 0;
}
