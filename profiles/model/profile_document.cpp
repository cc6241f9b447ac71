/*
 * Implements the per-device profile documents. Each object holds one device's JSON object,
 * current_, taken from the "Device" array of a profile file at deviceIndex_. Typed getters and
 * setters translate between that object and plain records. Getters use creating reads, so reading
 * adds missing members as null and a later Save writes them out. Setters go through MutableDevice
 * and Slot, which replace members of the wrong type. Load must run before the getters can return
 * stored values. Save rereads the file and replaces only this device's slot, so other devices in
 * the file keep their contents.
 */
#include "profiles/model/profile_document.h"

#include <cctype>
#include <filesystem>

#include "base/debug_trace.h"
#include "base/file_io.h"
#include "profiles/model/json_access.h"
#include "profiles/model/json_file.h"
#include "profiles/model/light_library.h"

namespace vantor {
namespace {

// Each entry pairs a type name, matched without regard to case, with its device type number and
// its light table. MakeProfileDocument switches on the same numbers.
constexpr std::array<ProfileKind, 4> kKinds = {{
    {"mouse", 2, kLightTableMouse},
    {"keyboard", 1, kLightTableKeyboard},
    {"MousePad", 3, kLightTablePad},
    {"HD", 7, kLightTableHeadset},
}};

// Compares byte by byte through tolower; the unsigned char cast keeps bytes above 127 valid
// arguments to tolower.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// A negative int would wrap to a very large index; the callers' range checks keep negative values
// from reaching it.
Json::ArrayIndex Index(int i) { return static_cast<Json::ArrayIndex>(i); }

// A creating read of a member of an object member of the device object: parent[key] when parent
// is an object, nullptr otherwise.
Json::Value* ObjectMember(Json::Value* parent, const char* key) {
  return parent != nullptr ? TouchMember(*parent, key) : nullptr;
}

// A fresh object with all four channel members, used wherever a colour has to be created.
Json::Value ColorObject(const CustomLightColor& c) {
  Json::Value color(Json::objectValue);
  color["Red"] = c.red;
  color["Green"] = c.green;
  color["Blue"] = c.blue;
  color["Alpha"] = c.alpha;
  return color;
}

// Takes a non-const value because each Touch adds a missing channel as null, and that null then
// reads as 0.
CustomLightColor ReadColor(Json::Value& color) {
  CustomLightColor c;
  c.red = ReadByte(Touch(color, "Red"));
  c.green = ReadByte(Touch(color, "Green"));
  c.blue = ReadByte(Touch(color, "Blue"));
  c.alpha = ReadByte(Touch(color, "Alpha"));
  return c;
}

}  // namespace

const std::array<ProfileKind, 4>& ProfileKinds() { return kKinds; }

const ProfileKind* FindProfileKind(std::string_view typeName) {
  for (const ProfileKind& kind : kKinds) {
    if (EqualIgnoringCase(kind.typeName, typeName)) return &kind;
  }
  return nullptr;
}

const ProfileKind* ProfileKindForDeviceType(int deviceType) {
  // Device type 6 is served by the mouse kind.
  if (deviceType == 6) deviceType = 2;
  for (const ProfileKind& kind : kKinds) {
    if (kind.deviceType == deviceType) return &kind;
  }
  return nullptr;
}

std::unique_ptr<CBasicProfiledata> MakeProfileDocument(const ProfileKind& kind) {
  std::unique_ptr<CBasicProfiledata> document;
  // A kind with no subclass of its own, such as the mouse pad (3), gets the base document and only
  // the base accessors.
  switch (kind.deviceType) {
    case 2:
      document = std::make_unique<CMouseProfiledata>();
      break;
    case 1:
      document = std::make_unique<CKeyboardProfiledata>();
      break;
    case 7:
      document = std::make_unique<CRu6533Profiledata>();
      break;
    default:
      document = std::make_unique<CBasicProfiledata>();
      break;
  }
  // This index chooses which list of the light library GetCustomLightEffect reads.
  document->SetLightTableIndex(kind.lightTableIndex);
  return document;
}

// ---- CBasicProfiledata ----

void CBasicProfiledata::SetProfilePath(const std::string& path) {
  // An empty path is ignored and the previous path stays.
  if (!path.empty()) profilePath_ = path;
}

void CBasicProfiledata::SetDefaultPath(const std::string& path) {
  if (!path.empty()) defaultPath_ = path;
}

void CBasicProfiledata::SetDeviceIndex(int index) {
  // An out-of-range index keeps the old one, so Load and Save go on using the earlier slot.
  if (index < 0 || index > kMaxDeviceIndex) {
    DebugTrace("profile: device index " + std::to_string(index) + " refused");
    return;
  }
  deviceIndex_ = index;
}

Json::Value& CBasicProfiledata::MutableDevice() {
  // A null or non-object device, such as one left by a Load that found no defaults, becomes an
  // empty object so that setters can add members.
  if (!current_.isObject()) current_ = Json::Value(Json::objectValue);
  return current_;
}

Json::Value CBasicProfiledata::Load(const std::string& path) {
  Json::Value root = JsonFile::Read(path);
  const Json::Value& devices = Get(root, "Device");
  const Json::Value& stored = Get(devices, Index(deviceIndex_));
  // A usable device object becomes current_, and the file is not rewritten.
  if (stored.isObject()) {
    current_.swap(root["Device"][Index(deviceIndex_)]);  // root is dropped: no copy needed
    return current_;
  }
  // Only a missing device object can be filled in without dropping anything of the file.
  const bool fillsGap =
      root.isObject() && (devices.isNull() || devices.isArray()) && stored.isNull();
  // A file that failed to parse, a non-array Device member, or a slot holding something other than
  // an object or null is passed to KeepUnusableFile before it is overwritten. A non-object root
  // restarts empty. Otherwise the rest of root is kept, and Slot replaces only a wrong-typed
  // Device member or slot.
  if (!fillsGap) {
    KeepUnusableFile(path);
    if (!root.isObject()) root = Json::Value(Json::objectValue);
  }
  const Json::Value defaults = JsonFile::Read(defaultPath_);
  // The device comes from the defaults file at the same index. If that file lacks it, current_ is
  // null and null is written into the slot.
  current_ = Get(Get(defaults, "Device"), Index(deviceIndex_));
  Slot(Slot(root, "Device"), Index(deviceIndex_)) = current_;
  // The write's result is not checked; current_ is returned either way.
  JsonFile::Write(path, root);
  return current_;
}

// False when no profile path is set or the write fails.
bool CBasicProfiledata::Save() { return SaveDeviceObject(current_, profilePath_); }

bool CBasicProfiledata::SaveDeviceObject(const Json::Value& value, const std::string& path) {
  if (path.empty()) return false;
  // Rereading keeps every other device and top-level member as they are on disk now, not as they
  // were at Load.
  Json::Value root = JsonFile::Read(path);
  const Json::Value& devices = Get(root, "Device");
  // A null Device member is accepted, since Slot creates the array: index 2 in an empty array adds
  // nulls at 0 and 1. Unlike Load, a slot of the wrong type is simply overwritten.
  if (!root.isObject() || !(devices.isNull() || devices.isArray())) {
    KeepUnusableFile(path);
    if (!root.isObject()) root = Json::Value(Json::objectValue);
  }
  Slot(Slot(root, "Device"), Index(deviceIndex_)) = value;
  return JsonFile::Write(path, root);
}

// Writes value as the whole file, with no Device wrapping.
bool CBasicProfiledata::WriteDocument(const Json::Value& value, const std::string& path) {
  return JsonFile::Write(path, value);
}

LightSetting CBasicProfiledata::GetLightInfo() {
  // A null or non-object current_ gives nullptr here and takes the fallback below.
  Json::Value* info = TouchMember(current_, "LightInfo");
  if (info == nullptr || !info->isObject()) {
    // The fallback is also recorded in lastLight_, whose selectItem is what GetCustomLightEffect
    // reads.
    lastLight_ = fallbackLight_;
    return lastLight_;
  }
  LightSetting s;
  s.selectItem = ReadByte(Touch(*info, "SelectItem"));
  s.light = ReadByte(Touch(*info, "Light"));
  s.speed = ReadByte(Touch(*info, "Speed"));
  s.fx = ReadByte(Touch(*info, "Fx"));
  // Normalised to 0 or 1: true or any non-zero number gives 1.
  s.multiColor = ReadFlag(Touch(*info, "MultiColor")) ? 1 : 0;
  s.red = ReadByte(Touch(*info, "Red"));
  s.green = ReadByte(Touch(*info, "Green"));
  s.blue = ReadByte(Touch(*info, "Blue"));
  s.zzccLedMode = ReadByte(Touch(*info, "ZZCCLedMode"));
  lastLight_ = s;
  return s;
}

void CBasicProfiledata::SetLightInfo(const LightSetting& s) {
  Json::Value info(Json::objectValue);
  info["SelectItem"] = s.selectItem;
  info["Light"] = s.light;
  info["Speed"] = s.speed;
  info["Fx"] = s.fx;
  // Stored as 0 or 1, matching how GetLightInfo reads it.
  info["MultiColor"] = s.multiColor != 0 ? 1 : 0;
  info["Red"] = s.red;
  info["Green"] = s.green;
  info["Blue"] = s.blue;
  info["ZZCCLedMode"] = s.zzccLedMode;
  // The whole LightInfo object is replaced, so any other members it held are dropped.
  MutableDevice()["LightInfo"] = info;
}

std::vector<LedEffect> CBasicProfiledata::GetLightList() {
  std::vector<LedEffect> list;
  Json::Value* leds = TouchMember(current_, "LightList");
  if (leds != nullptr && leds->isArray()) {
    for (Json::ArrayIndex i = 0; i < leds->size(); ++i) {
      Json::Value& entry = (*leds)[i];
      LedEffect e;
      // A non-object element still yields a default LedEffect, so position i of the result is
      // always element i of the array. Only object elements set present to 1.
      if (entry.isObject()) {
        e.regMode = ReadByte(Touch(entry, "LEDREGMode"));
        e.brightness = ReadByte(Touch(entry, "LEDBrightness"));
        e.speed = ReadByte(Touch(entry, "LEDSpeed"));
        // Direction and multi-colour are read as flags and reduced to 0 or 1, unlike the byte
        // fields.
        e.direction = ReadFlag(Touch(entry, "LEDDirection")) ? 1 : 0;
        e.multiColor = ReadFlag(Touch(entry, "LEDMultiColor")) ? 1 : 0;
        e.red = ReadByte(Touch(entry, "red"));
        e.green = ReadByte(Touch(entry, "green"));
        e.blue = ReadByte(Touch(entry, "blue"));
        e.present = 1;
      }
      list.push_back(e);
    }
  }
  lightList_ = list;
  return list;
}

std::vector<KeyAssignment> CBasicProfiledata::GetKeyList() {
  std::vector<KeyAssignment> list;
  Json::Value* keys = TouchMember(current_, "KeyList");
  if (keys != nullptr && keys->isArray()) {
    // At most 65536 entries are read, because keyIndex is 16 bits.
    for (Json::ArrayIndex i = 0; i < keys->size() && i <= 0xFFFF; ++i) {
      Json::Value& entry = (*keys)[i];
      KeyAssignment k;
      k.keyIndex = static_cast<uint16_t>(i);
      k.defaultKeyIndex = k.keyIndex;
      // A non-object entry is left unchanged by Touch and gives null, so both of its codes come
      // from FromInt(0).
      k.current = KeyFunctionCode::FromInt(ReadInt(Touch(entry, "Assignment")));
      k.defaultCode = KeyFunctionCode::FromInt(ReadInt(Touch(entry, "DefaultAssignment")));
      list.push_back(k);
    }
  }
  keyList_ = list;
  return list;
}

void CBasicProfiledata::SetKeyList(const std::vector<KeyAssignment>& list) {
  keyList_ = list;
  Json::Value& keys = Slot(MutableDevice(), "KeyList");
  for (size_t i = 0; i < list.size(); ++i) {
    // Only Assignment is written for each entry. DefaultAssignment stays as it was, and file
    // entries past the list's length stay in place.
    Slot(Slot(keys, Index(static_cast<int>(i))), "Assignment") = list[i].current.ToInt();
  }
}

void CBasicProfiledata::LoadLightLibrary(const std::string& path) {
  lightLibrary_ = JsonFile::Read(path);
  // Effect files are looked for next to the library. A bare file name gives an empty folder, so
  // effect files are then opened by name alone.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  lightLibraryFolder_ = folder.empty() ? std::string() : folder.string() + "/";
}

std::vector<CustomEffectStep> CBasicProfiledata::GetCustomLightEffect() {
  // The steps follow lastLight_.selectItem, so GetLightInfo must run first to name the current
  // effect. A library that is null, because it was never loaded or did not read, gives no steps.
  effectSteps_ = lightLibrary_.isNull() ? std::vector<CustomEffectStep>()
                                        : ReadCustomEffect(lightLibrary_, lightLibraryFolder_,
                                                           lightTableIndex_, lastLight_.selectItem);
  return effectSteps_;
}

// ---- CMouseProfiledata ----

std::vector<DpiStage> CMouseProfiledata::GetDpiStages() {
  Json::Value* dpi = TouchMember(current_, "DPIStages");
  // With no DPIStages object, the stages from the previous call or from SetDpiStages are returned
  // unchanged.
  if (dpi == nullptr || !dpi->isObject()) return stages_;
  // activeStage_ is updated even when the stage list that follows is missing.
  activeStage_ = ReadInt(Touch(*dpi, "StageActive"));
  Json::Value* list = ObjectMember(dpi, "StageDPIs");
  if (list == nullptr || !list->isArray()) return stages_;
  for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
    Json::Value& entry = (*list)[i];
    DpiStage s;
    s.stageActive = ReadByte(Touch(entry, "StageActive"));
    s.stageXY = ReadByte(Touch(entry, "StageXY"));
    s.dpiX = ReadWord(Touch(entry, "StageDPIX"));
    s.dpiY = ReadWord(Touch(entry, "StageDPIY"));
    s.red = ReadByte(Touch(entry, "StageColorR"));
    s.green = ReadByte(Touch(entry, "StageColorG"));
    s.blue = ReadByte(Touch(entry, "StageColorB"));
    // Element i replaces stages_[i], and longer lists append. Stages past the file's count keep
    // their earlier values.
    if (i < stages_.size()) {
      stages_[i] = s;
    } else {
      stages_.push_back(s);
    }
  }
  return stages_;
}

void CMouseProfiledata::SetDpiStages(const std::vector<DpiStage>& stages) {
  stages_ = stages;
  // Both levels are created when missing, and a DPIStages or StageDPIs of the wrong type is
  // replaced.
  Json::Value& list = Slot(Slot(MutableDevice(), "DPIStages"), "StageDPIs");
  for (size_t i = 0; i < stages.size(); ++i) {
    Json::Value& entry = Slot(list, Index(static_cast<int>(i)));
    const DpiStage& s = stages[i];
    Slot(entry, "StageActive") = s.stageActive;
    Slot(entry, "StageXY") = s.stageXY;
    Slot(entry, "StageDPIX") = s.dpiX;
    Slot(entry, "StageDPIY") = s.dpiY;
    Slot(entry, "StageColorR") = s.red;
    Slot(entry, "StageColorG") = s.green;
    Slot(entry, "StageColorB") = s.blue;
  }
}

void CMouseProfiledata::SetActiveDpiStage(int index) {
  activeStage_ = index;
  // The same member that GetDpiStages reads into activeStage_.
  Slot(Slot(MutableDevice(), "DPIStages"), "StageActive") = index;
}

MouseSystemSettings CMouseProfiledata::GetSystemStages() {
  MouseSystemSettings s;
  Json::Value* system = TouchMember(current_, "SystemStages");
  if (system != nullptr && system->isObject()) {
    s.doubleClickTime = ReadWord(Touch(*system, "DoubleClickTime"));
    s.mouseSpeed = ReadWord(Touch(*system, "MouseSpeed"));
    s.pointerPrecision = ReadWord(Touch(*system, "PointerPrecision"));
    s.scrollPage = ReadWord(Touch(*system, "ScorllPage"));
    s.wheelScrollLines = ReadWord(Touch(*system, "WheelScorlllinse"));
  }
  // The report rate lives in a separate ReportStages object; without that object reportRate keeps
  // its default.
  Json::Value* report = TouchMember(current_, "ReportStages");
  if (report != nullptr && report->isObject()) {
    s.reportRate = ReadWord(Touch(*report, "StageActive"));
  }
  system_ = s;
  return s;
}

void CMouseProfiledata::SetSystemStages(const MouseSystemSettings& s) {
  system_ = s;
  Json::Value& system = Slot(MutableDevice(), "SystemStages");
  Slot(system, "DoubleClickTime") = s.doubleClickTime;
  Slot(system, "MouseSpeed") = s.mouseSpeed;
  Slot(system, "PointerPrecision") = s.pointerPrecision;
  Slot(system, "ScorllPage") = s.scrollPage;
  Slot(system, "WheelScorlllinse") = s.wheelScrollLines;
  // Written back to ReportStages.StageActive, where GetSystemStages reads it.
  Slot(Slot(MutableDevice(), "ReportStages"), "StageActive") = s.reportRate;
}

std::vector<CorrectPreset> CMouseProfiledata::GetCorrectInfo() {
  std::vector<CorrectPreset> presets;
  Json::Value* list = TouchMember(current_, "CorrectInfo");
  if (list != nullptr && list->isArray()) {
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
      Json::Value& entry = (*list)[i];
      CorrectPreset p;
      p.pixThresh = ReadByte(Touch(entry, "CorrectPixThresh"));
      p.minSq = ReadByte(Touch(entry, "CorrectMinSq"));
      p.select = ReadByte(Touch(entry, "CorrectSelect"));
      // Only string names are taken; anything else reads as empty.
      p.name = ReadText(Touch(entry, "CorrectName"));
      presets.push_back(std::move(p));
    }
  }
  correctPresets_ = presets;
  return presets;
}

// ---- CKeyboardProfiledata ----

KeyboardSystemSettings CKeyboardProfiledata::GetSystemStages() {
  KeyboardSystemSettings s;
  Json::Value* system = TouchMember(current_, "SystemStages");
  if (system != nullptr && system->isObject()) {
    s.repeat = ReadWord(Touch(*system, "Repeat"));
    s.repeatDelay = ReadWord(Touch(*system, "RepeatDelay"));
    s.key6Flag = ReadWord(Touch(*system, "Key6Flag"));
    s.pollingRate = ReadWord(Touch(*system, "PollingRate"));
    s.wFlag = ReadWord(Touch(*system, "WFlag"));
    s.winFlag = ReadWord(Touch(*system, "WinFlag"));
  }
  system_ = s;
  return s;
}

void CKeyboardProfiledata::SetSystemStages(const KeyboardSystemSettings& s) {
  system_ = s;
  Json::Value& system = Slot(MutableDevice(), "SystemStages");
  Slot(system, "Repeat") = s.repeat;
  Slot(system, "RepeatDelay") = s.repeatDelay;
  Slot(system, "Key6Flag") = s.key6Flag;
  Slot(system, "PollingRate") = s.pollingRate;
  Slot(system, "WFlag") = s.wFlag;
  Slot(system, "WinFlag") = s.winFlag;
}

std::vector<CustomLightColor> CKeyboardProfiledata::GetCustomLightColors(int group, int count) {
  // These limits bound the loops below and the number of colour objects written into the document.
  if (group < 0 || group >= kMaxCustomLightGroups || count < 0 || count > kMaxCustomLightColors) {
    DebugTrace("profile: custom colour group " + std::to_string(group) + " with " +
               std::to_string(count) + " colours refused");
    return {};
  }
  // Even a read creates the path CustomLightMode.LightColorInfo[group], extending the group list
  // with nulls up to group.
  Json::Value& colors =
      Slot(Slot(Slot(MutableDevice(), "CustomLightMode"), "LightColorInfo"), Index(group));
  std::vector<CustomLightColor> result;
  if (!colors.isArray()) {
    // A group that does not exist yet (or is not a list) starts black.
    colors = Json::Value(Json::arrayValue);
    // Example: count 3 writes three black colour objects, so the group exists in the next save.
    for (int j = 0; j < count; ++j) colors[Index(j)] = ColorObject({});
    result.assign(static_cast<size_t>(count), CustomLightColor{});
  } else {
    for (int j = 0; j < count; ++j) {
      // colors[j] past the array's end appends a null, which is then replaced by a black entry.
      // Elements after count are left as they are.
      Json::Value& color = colors[Index(j)];
      if (!color.isObject()) {
        color = ColorObject({});
        result.push_back({});
      } else {
        result.push_back(ReadColor(color));
      }
    }
  }
  customColors_ = result;
  return result;
}

bool CKeyboardProfiledata::SetCustomLightColors(const std::vector<CustomLightColor>& colors,
                                                int group) {
  // An empty list is accepted: it writes no colours, but it still creates the path to the group
  // and replaces customColors_.
  if (group < 0 || group >= kMaxCustomLightGroups || colors.size() > kMaxCustomLightColors) {
    DebugTrace("profile: custom colour group " + std::to_string(group) + " refused");
    return false;
  }
  Json::Value& list =
      Slot(Slot(Slot(MutableDevice(), "CustomLightMode"), "LightColorInfo"), Index(group));
  for (size_t i = 0; i < colors.size(); ++i) {
    // A colour object keeps its other members. Elements past colors.size() stay as they were, and
    // a non-object element becomes an object.
    Json::Value& color = Slot(list, Index(static_cast<int>(i)));
    Slot(color, "Red") = colors[i].red;
    Slot(color, "Green") = colors[i].green;
    Slot(color, "Blue") = colors[i].blue;
    Slot(color, "Alpha") = colors[i].alpha;
  }
  customColors_ = colors;
  return true;
}

int CKeyboardProfiledata::GetCustomLightGroupIndex() {
  Json::Value* mode = TouchMember(current_, "CustomLightMode");
  // A missing or non-object CustomLightMode gives group 0. An object that lacks
  // CustomLightModeGroupIndex gains it as null, which reads as 0.
  groupIndex_ =
      mode != nullptr && mode->isObject() ? ReadInt(Touch(*mode, "CustomLightModeGroupIndex")) : 0;
  return groupIndex_;
}

void CKeyboardProfiledata::SetCustomLightGroupIndex(int group) {
  groupIndex_ = group;
  Slot(Slot(MutableDevice(), "CustomLightMode"), "CustomLightModeGroupIndex") = group;
}

// ---- CRu6533Profiledata ----

HeadsetSystemSettings CRu6533Profiledata::GetSystemSetStages() {
  HeadsetSystemSettings s;
  Json::Value* system = TouchMember(current_, "SystemSetStages");
  if (system != nullptr && system->isObject()) {
    s.magicEnable = ReadInt(Touch(*system, "MagicEnable"));
    s.magicType = ReadInt(Touch(*system, "MagicType"));
    s.eqType = ReadInt(Touch(*system, "EqType"));
    s.customEqSelectIndex = ReadInt(Touch(*system, "CustomEqSeletIndex"));
    s.micInSelect = ReadInt(Touch(*system, "MicInSelect"));
    s.micInValue = ReadInt(Touch(*system, "MicInValue"));
    s.micMonitorSelect = ReadInt(Touch(*system, "MicMoniterSelect"));
    s.micMonitorValue = ReadInt(Touch(*system, "MicMoniterValue"));
  }
  system_ = s;
  return s;
}

void CRu6533Profiledata::SetSystemSetStages(const HeadsetSystemSettings& s) {
  system_ = s;
  Json::Value& system = Slot(MutableDevice(), "SystemSetStages");
  Slot(system, "MagicEnable") = s.magicEnable;
  Slot(system, "MagicType") = s.magicType;
  Slot(system, "EqType") = s.eqType;
  Slot(system, "CustomEqSeletIndex") = s.customEqSelectIndex;
  Slot(system, "MicInSelect") = s.micInSelect;
  Slot(system, "MicInValue") = s.micInValue;
  Slot(system, "MicMoniterSelect") = s.micMonitorSelect;
  Slot(system, "MicMoniterValue") = s.micMonitorValue;
}

std::optional<int> CRu6533Profiledata::EqPresetListIndex(int preset) {
  // The user preset has no index in EQHzValueInfo, so getting gives no values and setting fails.
  if (preset == kUserEqPreset) return std::nullopt;
  // A preset of zero or less, or above kUserEqPreset, falls back to list index 1. Presets from 1
  // to kUserEqPreset - 1 are their own index.
  if (preset <= 0 || preset > kUserEqPreset) return 1;
  return preset;
}

std::vector<int> CRu6533Profiledata::ReadBands(const char* member, int index) {
  // When member[index] is missing or not a list, even a read creates it as kEqBandCount bands of
  // value 0.
  Json::Value& bands = Slot(Slot(MutableDevice(), member), Index(index));
  if (!bands.isArray()) {
    bands = Json::Value(Json::arrayValue);
    for (int i = 0; i < kEqBandCount; ++i) bands[Index(i)]["value"] = 0;
  }
  std::vector<int> values;
  for (int i = 0; i < kEqBandCount; ++i) {
    // A shorter existing list is not extended: missing bands read as 0, and so does a non-object
    // band, through Touch.
    Json::Value* band = i < static_cast<int>(bands.size()) ? &bands[Index(i)] : nullptr;
    values.push_back(band != nullptr ? ReadInt(Touch(*band, "value")) : 0);
  }
  return values;
}

bool CRu6533Profiledata::WriteBands(const char* member, int index, const std::vector<int>& values) {
  // Any other count is refused, so a written band set is always exactly kEqBandCount long.
  if (values.size() != kEqBandCount) {
    DebugTrace("profile: equaliser needs " + std::to_string(kEqBandCount) + " values, got " +
               std::to_string(values.size()));
    return false;
  }
  Json::Value& bands = Slot(Slot(MutableDevice(), member), Index(index));
  for (int i = 0; i < kEqBandCount; ++i) {
    // Each band keeps its other members; a non-object band is replaced by an object holding value.
    Slot(Slot(bands, Index(i)), "value") = values[static_cast<size_t>(i)];
  }
  return true;
}

std::vector<int> CRu6533Profiledata::GetEqBandValues(int preset) {
  const std::optional<int> index = EqPresetListIndex(preset);
  if (!index) return {};
  return ReadBands("EQHzValueInfo", *index);
}

bool CRu6533Profiledata::SetEqBandValues(int preset, const std::vector<int>& values) {
  const std::optional<int> index = EqPresetListIndex(preset);
  if (!index) return false;
  return WriteBands("EQHzValueInfo", *index, values);
}

std::vector<std::string> CRu6533Profiledata::GetCustomEqNames() {
  std::vector<std::string> names;
  Json::Value* list = TouchMember(current_, "CustomEQNameInfo");
  if (list != nullptr && list->isArray()) {
    for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
      // Each element gives one name, "" when the element is not an object or its Name is not a
      // string, so name n matches element n.
      names.push_back(ReadText(Touch((*list)[i], "Name")));
    }
  }
  return names;
}

void CRu6533Profiledata::SetCustomEqNames(const std::vector<std::string>& names) {
  // The whole list is replaced; an empty vector writes an empty array.
  Json::Value list(Json::arrayValue);
  for (const std::string& name : names) {
    Json::Value entry(Json::objectValue);
    entry["Name"] = name;
    list.append(entry);
  }
  MutableDevice()["CustomEQNameInfo"] = list;
}

std::vector<int> CRu6533Profiledata::GetCustomEqBandValues(int n) {
  if (n < 0 || n >= kMaxCustomEqPresets) {
    DebugTrace("profile: user equaliser preset " + std::to_string(n) + " refused");
    // An out-of-range preset gives kEqBandCount zeros, while GetEqBandValues gives an empty list
    // for the user preset.
    return std::vector<int>(kEqBandCount, 0);
  }
  return ReadBands("CustomEQHzValueInfo", n);
}

bool CRu6533Profiledata::SetCustomEqBandValues(int n, const std::vector<int>& values) {
  if (n < 0 || n >= kMaxCustomEqPresets) {
    DebugTrace("profile: user equaliser preset " + std::to_string(n) + " refused");
    return false;
  }
  return WriteBands("CustomEQHzValueInfo", n, values);
}

bool CRu6533Profiledata::RemoveCustomEqPreset(int n) {
  if (n < 0) return false;
  bool removed = false;
  // Both lists are shortened at the same index, and removeIndex shifts later elements down, so
  // preset n+1 becomes preset n in each list. True when either list had element n.
  for (const char* member : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
    Json::Value* list = TouchMember(current_, member);
    Json::Value gone;
    // removeIndex fails when n is past the end, and that list is then left as it is.
    if (list != nullptr && list->isArray() && list->removeIndex(Index(n), &gone)) removed = true;
  }
  return removed;
}

}  // namespace vantor
