#pragma once
// Profile documents: one JSON file per profile and device kind holding everything the user sets
// for the device. A device page owns one document object of its kind, loads the selected profile
// into it, reads typed records out of it, writes changed records back and saves it.
//
// The file is an object with "Device" (the device object is element 0), "profilename" and
// "profileUUID"; members the program does not know are carried along unchanged. All accessors
// work on the current device object in memory; nothing reaches the disk before a save.

#include <json/json.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/model/profile_records.h"

namespace vantor {

// The four kinds that keep profiles: the type name names the user data folder and the default
// document (type name + ".Json"); the device type is the kind's number in the device table.
struct ProfileKind {
  const char* typeName;
  int deviceType;
  int lightTableIndex;
};
const std::array<ProfileKind, 4>& ProfileKinds();
// By type name, ignoring case; nullptr for other names.
const ProfileKind* FindProfileKind(std::string_view typeName);
// By device type (6, a mouse behind a receiver, is a mouse); nullptr for other types.
const ProfileKind* ProfileKindForDeviceType(int deviceType);

inline constexpr int kMaxDeviceIndex = 15;
inline constexpr int kMaxCustomLightGroups = 32;
inline constexpr int kMaxCustomLightColors = 256;
inline constexpr int kMaxCustomEqPresets = 20;
inline constexpr int kEqBandCount = 10;
// The user preset among the equaliser presets; it has no list of its own in "EQHzValueInfo".
inline constexpr int kUserEqPreset = 13;

class CBasicProfiledata {
 public:
  CBasicProfiledata() = default;
  virtual ~CBasicProfiledata() = default;
  CBasicProfiledata(const CBasicProfiledata&) = default;
  CBasicProfiledata& operator=(const CBasicProfiledata&) = default;

  // Paths are kept unless the argument is empty.
  void SetProfilePath(const std::string& path);
  const std::string& GetProfilePath() const { return profilePath_; }
  void SetDefaultPath(const std::string& path);
  const std::string& GetDefaultPath() const { return defaultPath_; }
  void SetLightLibraryPath(const std::string& path) { lightLibraryPath_ = path; }
  const std::string& GetLightLibraryPath() const { return lightLibraryPath_; }
  // 0 to kMaxDeviceIndex; other values are refused and the index stays.
  void SetDeviceIndex(int index);
  int GetDeviceIndex() const { return deviceIndex_; }
  // The kind's light table index, which picks its list in the light library.
  void SetLightTableIndex(int index) { lightTableIndex_ = index; }
  int GetLightTableIndex() const { return lightTableIndex_; }

  // Makes "Device"[index] of the file at path the current device object and returns a copy.
  // When the file has none (missing, empty, not JSON, or no usable device object), the default
  // document's device object is taken and written into the file, other members kept; a file
  // whose content has to be dropped for that is first kept as path + ".bak". A valid document
  // is not rewritten.
  Json::Value Load(const std::string& path);
  // SaveDeviceObject(current device object, profile path).
  virtual bool Save();
  // Sets "Device"[index] of the file at path to value and writes the file back; every other
  // member of the file stays.
  virtual bool SaveDeviceObject(const Json::Value& value, const std::string& path);
  // Writes value as the whole document at path.
  virtual bool WriteDocument(const Json::Value& value, const std::string& path);

  const Json::Value& DeviceObject() const { return current_; }
  // Takes a device object read elsewhere (a tool that must not write) as the current one.
  void SetDeviceObject(Json::Value device) { current_ = std::move(device); }

  // All zero when "LightInfo" is null or absent (and the absent member is then added as null).
  LightSetting GetLightInfo();
  // Replaces "LightInfo" whole with the nine stored members.
  void SetLightInfo(const LightSetting& setting);
  const LightSetting& LastLightSetting() const { return lastLight_; }
  std::vector<LedEffect> GetLightList();
  std::vector<KeyAssignment> GetKeyList();
  // Writes "KeyList"[i]."Assignment" from position i of the list; record key indexes and
  // "DefaultAssignment" are not touched.
  void SetKeyList(const std::vector<KeyAssignment>& list);

  // Reads the light library file (null when it cannot be read); effect files are looked for in
  // its folder.
  void LoadLightLibrary(const std::string& path);
  const Json::Value& LightLibrary() const { return lightLibrary_; }
  // The steps of the library effect that the last read light setting selects (see
  // light_library.h for the numbering); empty without a library, entry or effect file.
  std::vector<CustomEffectStep> GetCustomLightEffect();
  const std::vector<CustomEffectStep>& CustomEffectSteps() const { return effectSteps_; }

 protected:
  // The current device object for writing; a null one becomes an empty object.
  Json::Value& MutableDevice();
  Json::Value current_;

 private:
  std::string profilePath_;
  std::string defaultPath_;
  std::string lightLibraryPath_;
  int deviceIndex_ = 0;
  int lightTableIndex_ = 0;
  Json::Value lightLibrary_;
  std::string lightLibraryFolder_;
  LightSetting lastLight_;
  LightSetting fallbackLight_;
  std::vector<LedEffect> lightList_;
  std::vector<KeyAssignment> keyList_;
  std::vector<CustomEffectStep> effectSteps_;
};

class CMouseProfiledata : public CBasicProfiledata {
 public:
  // With "DPIStages" present: the active index is taken and the stages read are merged into the
  // kept list (element i replaces kept element i, further ones are appended, kept ones beyond
  // stay). The kept list is returned; without "DPIStages" it is returned unchanged.
  std::vector<DpiStage> GetDpiStages();
  // Writes the seven members of "StageDPIs"[i] for each position; other members and stages
  // beyond the list stay.
  void SetDpiStages(const std::vector<DpiStage>& stages);
  int GetActiveDpiStage() const { return activeStage_; }
  void SetActiveDpiStage(int index);
  MouseSystemSettings GetSystemStages();
  void SetSystemStages(const MouseSystemSettings& settings);
  std::vector<CorrectPreset> GetCorrectInfo();

 private:
  std::vector<DpiStage> stages_;
  int activeStage_ = 0;
  MouseSystemSettings system_;
  std::vector<CorrectPreset> correctPresets_;
};

class CKeyboardProfiledata : public CBasicProfiledata {
 public:
  KeyboardSystemSettings GetSystemStages();
  void SetSystemStages(const KeyboardSystemSettings& settings);
  // count colours of group; a group that does not exist yet is created with count zero colours,
  // and so is each missing colour of an existing one. Empty (and nothing created) for a group
  // outside 0..kMaxCustomLightGroups-1 or a count outside 0..kMaxCustomLightColors.
  std::vector<CustomLightColor> GetCustomLightColors(int group, int count);
  bool SetCustomLightColors(const std::vector<CustomLightColor>& colors, int group);
  // "CustomLightModeGroupIndex", 0 when absent.
  int GetCustomLightGroupIndex();
  void SetCustomLightGroupIndex(int group);

 private:
  KeyboardSystemSettings system_;
  std::vector<CustomLightColor> customColors_;
  int groupIndex_ = 0;
};

class CRu6533Profiledata : public CBasicProfiledata {
 public:
  HeadsetSystemSettings GetSystemSetStages();
  void SetSystemSetStages(const HeadsetSystemSettings& settings);

  // The list of "EQHzValueInfo" that an equaliser preset uses: 1 to 12 their own, 13 (the user
  // preset) none, anything else list 1.
  static std::optional<int> EqPresetListIndex(int preset);
  // Ten band values; a list that does not exist yet is created with ten zeros. Empty for preset
  // 13, which changes nothing.
  std::vector<int> GetEqBandValues(int preset);
  // Exactly ten values; nothing happens for preset 13 or another count.
  bool SetEqBandValues(int preset, const std::vector<int>& values);
  std::vector<std::string> GetCustomEqNames();
  void SetCustomEqNames(const std::vector<std::string>& names);
  // User preset n (0..kMaxCustomEqPresets-1) of "CustomEQHzValueInfo", created with ten zeros
  // when missing; ten zeros, not stored, for any other n.
  std::vector<int> GetCustomEqBandValues(int n);
  bool SetCustomEqBandValues(int n, const std::vector<int>& values);
  // Removes user preset n's name and its band values together, so that every later preset keeps
  // its own values.
  bool RemoveCustomEqPreset(int n);

 private:
  std::vector<int> ReadBands(const char* member, int index);
  bool WriteBands(const char* member, int index, const std::vector<int>& values);

  HeadsetSystemSettings system_;
};

// A document object of the kind's class.
std::unique_ptr<CBasicProfiledata> MakeProfileDocument(const ProfileKind& kind);

}  // namespace vantor
