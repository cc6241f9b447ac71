#pragma once
// The four device pages. Each kind binds its own picture and adds its document, settings and
// protocol on top of the common page.

#include "devices/device_page.h"
#include "profiles/model/json_file.h"

namespace vantor {

// A page of one kind: its profile document, which follows the page's light table index (one
// device of a kind at a time, so the document's device index stays 0), and its class name.
template <class Document, const char* kClassName>
class CDevicePage : public CBrevinUSBDevice {
 public:
  ~CDevicePage() override { StopThreads(); }
  const char* GetClass() const override { return kClassName; }
  void* GetInterface(const char* name) override {
    if (ui::EqualsNoCase(name, kClassName)) return this;
    return CBrevinUSBDevice::GetInterface(name);
  }
  void BindLayout() override { BindDeviceLayout(); }
  void SetLightTableIndex(int index) override {
    CBrevinUSBDevice::SetLightTableIndex(index);
    document_.SetLightTableIndex(index);
    document_.SetDeviceIndex(0);
  }
  Document& GetDocument() { return document_; }
  // The light state goes into the document too: the profile keeps what the page shows.
  void SetLightState(const LightState& state) override {
    CBrevinUSBDevice::SetLightState(state);
    document_.SetLightInfo(LightSetting::FromWords({state.word0, state.word1, state.word2}));
  }
  // The document's lighting becomes the light state and the animation's, with the document's
  // LED effect list and the custom effect the setting names in the light library.
  bool ApplyLightState() override {
    if (!GetLightForm()) return false;
    const LightWords words = document_.GetLightInfo().ToWords();
    document_.LoadLightLibrary(LightLibraryPath());
    ApplyToAnimation(LightState{words[0], words[1], words[2]}, document_.GetLightList(), document_.GetCustomLightEffect());
    return true;
  }
  // The document's files follow the profile identifier, the kind and the light library name.
  void UpdateProfilePaths() override {
    if (!GetProfileId().empty()) document_.SetProfilePath(ProfileFilePath());
    document_.SetDefaultPath(DefaultDocumentPath());
    document_.SetLightLibraryPath(LightLibraryPath());
  }
  std::string GetProfileFile() const override { return ProfileFilePath(); }
  // Without a profile there is no file to write.
  void SaveProfile() override {
    if (!GetProfileId().empty()) document_.Save();
  }
  // The key list lives in the document; kinds that keep a copy of their own override these.
  std::vector<KeyAssignment> GetKeyAssignments() override { return document_.GetKeyList(); }
  void StoreKeyAssignment(int keyIndex, const KeyAssignment& assignment) override {
    std::vector<KeyAssignment> keys = document_.GetKeyList();
    if (keyIndex < 0 || static_cast<size_t>(keyIndex) >= keys.size()) return;
    keys[static_cast<size_t>(keyIndex)] = assignment;
    document_.SetKeyList(keys);
    RefreshLanguageTexts();
  }

 protected:
  // The device object of the kind's default document (only read, never written); null when the
  // document is missing or holds none.
  Json::Value DefaultDeviceObject() const {
    const Json::Value defaults = JsonFile::Read(DefaultDocumentPath());
    if (!defaults.isObject() || !defaults["Device"].isArray() || !defaults["Device"][0u].isObject()) return {};
    return defaults["Device"][0u];
  }
  // The kind's own binding of its picture; the common rules until a kind needs more.
  virtual void BindDeviceLayout() { CBrevinUSBDevice::BindLayout(); }

 private:
  Document document_;
};

inline constexpr char kMousePageClass[] = "BrevinMouseDevice";
inline constexpr char kKeyboardPageClass[] = "BrevinKeyboardDevice";
inline constexpr char kMousePadPageClass[] = "BrevinMousePadDevice";
inline constexpr char kHeadsetPageClass[] = "BrevinRU6533Device";

}  // namespace vantor

// Each kind's page has a file of its own; they build on the template above.
#include "devices/headset_page.h"
#include "devices/keyboard_page.h"
#include "devices/mouse_page.h"
#include "devices/mouse_pad_page.h"

