// vantorctl: what the program stored, and the devices themselves, for people who script their
// setup or have no desktop.
//   vantorctl profile show FILE --kind mouse|keyboard|MousePad|HD
//   vantorctl profile list --kind mouse|keyboard|MousePad|HD
//   vantorctl keys
//   vantorctl device ... (tools/device_control.h)
// Output is JSON on standard output (keys: CSV). Exit status 0 on success, 1 when nothing is
// stored yet or a device is absent, refused or owned by the running program, 2 for bad input (a
// file that is not what was asked for, a wrong command line).
#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/folders.h"
#include "keys_lighting/model/key_tables.h"
#include "profiles/model/json_access.h"
#include "profiles/model/json_file.h"
#include "profiles/model/profile_document.h"
#include "profiles/model/profile_list.h"
#include "tools/ctl_output.h"
#include "tools/device_commands.h"
#include "tools/device_control.h"

namespace vantor {
namespace {

// "Nothing stored yet" uses the same exit status as a refused device, which the header gives as 1.
constexpr int kExitNothingStored = kExitRefused;

void PrintUsage(std::ostream& out) {
  out << "usage: vantorctl profile show FILE --kind mouse|keyboard|MousePad|HD\n"
         "       vantorctl profile list --kind mouse|keyboard|MousePad|HD\n"
         "       vantorctl keys\n"
      << DeviceUsage()
      << "keys lists, as CSV, the functions a key can be given and their codes;\n"
         "show prints the settings a profile document holds, as the program reads them;\n"
         "list prints the profiles of the kind in the user data folder\n"
         "($XDG_DATA_HOME, default ~/.local/share, then \""
      << kApplicationName << "\" and the kind).\n";
}

// Keeps the low 24 bits as six lowercase hex digits: -1 gives "0xffffff" and 0x1234 gives
// "0x001234". A call with a single argument picks this overload rather than the one further down.
std::string Hex(int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06x", static_cast<unsigned>(code) & 0xFFFFFFu);
  return text;
}

// The LED list in document order. Each entry's present flag becomes a JSON boolean and the other
// fields are copied as numbers.
Json::Value LedsJson(const std::vector<LedEffect>& leds) {
  Json::Value list(Json::arrayValue);
  for (const LedEffect& e : leds) {
    Json::Value v(Json::objectValue);
    v["present"] = e.present != 0;
    v["LEDREGMode"] = e.regMode;
    v["LEDBrightness"] = e.brightness;
    v["LEDSpeed"] = e.speed;
    v["LEDDirection"] = e.direction;
    v["LEDMultiColor"] = e.multiColor;
    v["red"] = e.red;
    v["green"] = e.green;
    v["blue"] = e.blue;
    list.append(v);
  }
  return list;
}

// For each key, its index and its current and default codes, formatted by the six-digit Hex.
Json::Value KeysJson(const std::vector<KeyAssignment>& keys) {
  Json::Value list(Json::arrayValue);
  for (const KeyAssignment& k : keys) {
    Json::Value v(Json::objectValue);
    v["index"] = k.keyIndex;
    v["current"] = Hex(k.current.ToInt());
    v["default"] = Hex(k.defaultCode.ToInt());
    list.append(v);
  }
  return list;
}

// The DPI a stage's index stands for: 200 to 5000 in steps of 100, then to 10000 in steps of 200.
int DpiOfIndex(int index) { return index <= 48 ? 100 * index + 200 : 200 * index - 4600; }

// Adds the mouse-only sections: the DPI stages with the active index, the system settings and the
// "correct" presets.
void AddMouse(CMouseProfiledata& doc, Json::Value& out) {
  Json::Value stages(Json::arrayValue);
  for (const DpiStage& s : doc.GetDpiStages()) {
    Json::Value v(Json::objectValue);
    // Only the X index is converted. Index 0 gives 200, 48 gives 5000, 49 gives 200*49-4600 =
    // 5200, and 73 gives 10000.
    v["dpi"] = DpiOfIndex(s.dpiX);
    v["StageActive"] = s.stageActive;
    v["StageXY"] = s.stageXY;
    v["StageDPIX"] = s.dpiX;
    v["StageDPIY"] = s.dpiY;
    v["StageColorR"] = s.red;
    v["StageColorG"] = s.green;
    v["StageColorB"] = s.blue;
    stages.append(v);
  }
  out["dpi"]["active"] = doc.GetActiveDpiStage();
  out["dpi"]["stages"] = stages;
  const MouseSystemSettings s = doc.GetSystemStages();
  Json::Value& system = out["system"];
  system["DoubleClickTime"] = s.doubleClickTime;
  system["MouseSpeed"] = s.mouseSpeed;
  system["PointerPrecision"] = s.pointerPrecision;
  system["ScorllPage"] = s.scrollPage;
  system["WheelScorlllinse"] = s.wheelScrollLines;
  system["ReportRate"] = s.reportRate;
  Json::Value presets(Json::arrayValue);
  for (const CorrectPreset& p : doc.GetCorrectInfo()) {
    Json::Value v(Json::objectValue);
    v["CorrectName"] = p.name;
    v["CorrectPixThresh"] = p.pixThresh;
    v["CorrectMinSq"] = p.minSq;
    v["CorrectSelect"] = p.select;
    presets.append(v);
  }
  out["correct"] = presets;
}

// Adds the keyboard system settings and the custom colour groups as the document holds them.
void AddKeyboard(CKeyboardProfiledata& doc, Json::Value& out) {
  const KeyboardSystemSettings s = doc.GetSystemStages();
  Json::Value& system = out["system"];
  system["Repeat"] = s.repeat;
  system["RepeatDelay"] = s.repeatDelay;
  system["Key6Flag"] = s.key6Flag;
  system["PollingRate"] = s.pollingRate;
  system["WFlag"] = s.wFlag;
  system["WinFlag"] = s.winFlag;
  out["custom_colors"]["group"] = doc.GetCustomLightGroupIndex();
  // Only the groups the document holds; reading a group through the document would create it.
  const Json::Value& groups = Get(Get(doc.DeviceObject(), "CustomLightMode"), "LightColorInfo");
  Json::Value list(Json::arrayValue);
  // Both the number of groups and each group's length are capped by the kMax constants, so an
  // oversized array in the file is cut short rather than read in full.
  const Json::ArrayIndex count =
      std::min<Json::ArrayIndex>(ArraySize(groups), kMaxCustomLightGroups);
  for (Json::ArrayIndex g = 0; g < count; ++g) {
    const int size =
        static_cast<int>(std::min<Json::ArrayIndex>(ArraySize(groups[g]), kMaxCustomLightColors));
    Json::Value colors(Json::arrayValue);
    for (const CustomLightColor& c : doc.GetCustomLightColors(static_cast<int>(g), size)) {
      char text[16];
      // Each colour becomes "#rrggbb/alpha": red 255, green 16, blue 0 and alpha 128 give
      // "#ff1000/128".
      std::snprintf(text, sizeof text, "#%02x%02x%02x/%u", c.red, c.green, c.blue, c.alpha);
      colors.append(text);
    }
    list.append(colors);
  }
  out["custom_colors"]["groups"] = list;
}

Json::Value Bands(const std::vector<int>& values) {
  Json::Value list(Json::arrayValue);
  for (int v : values) list.append(v);
  return list;
}

// Adds the headset settings, the numbered EQ presets and the named custom EQs.
void AddHeadset(CRu6533Profiledata& doc, Json::Value& out) {
  const HeadsetSystemSettings s = doc.GetSystemSetStages();
  Json::Value& system = out["system"];
  system["MagicEnable"] = s.magicEnable;
  system["MagicType"] = s.magicType;
  system["EqType"] = s.eqType;
  system["CustomEqSeletIndex"] = s.customEqSelectIndex;
  system["MicInSelect"] = s.micInSelect;
  system["MicInValue"] = s.micInValue;
  system["MicMoniterSelect"] = s.micMonitorSelect;
  system["MicMoniterValue"] = s.micMonitorValue;
  Json::Value presets(Json::objectValue);
  // Presets run from 1 to kUserEqPreset - 1 and are keyed by their number as a string, so neither
  // 0 nor kUserEqPreset itself is listed.
  for (int p = 1; p < kUserEqPreset; ++p)
    presets[std::to_string(p)] = Bands(doc.GetEqBandValues(p));
  out["eq_presets"] = presets;
  Json::Value custom(Json::arrayValue);
  const std::vector<std::string> names = doc.GetCustomEqNames();
  // Each custom EQ's bands are fetched by that name's position in the name list.
  for (size_t n = 0; n < names.size(); ++n) {
    Json::Value v(Json::objectValue);
    v["Name"] = names[n];
    v["bands"] = Bands(doc.GetCustomEqBandValues(static_cast<int>(n)));
    custom.append(v);
  }
  out["custom_eq"] = custom;
}

// Why a file cannot be read, in a few words; nothing when it was read.
std::optional<std::string> ReadProblem(const ReadResult& result) {
  // Ok yields no problem; Failed and any value outside the enum fall through to "cannot be read".
  switch (result.status) {
    case ReadStatus::Ok:
      return std::nullopt;
    case ReadStatus::Missing:
      return "no such file";
    case ReadStatus::NotAFile:
      return "not a regular file";
    case ReadStatus::TooLarge:
      return "larger than " + std::to_string(kMaxReadFileBytes) + " bytes";
    case ReadStatus::Failed:
      break;
  }
  return "cannot be read";
}

// Reads the file, parses it, takes the first element of "Device" as the device object and gives it
// to a document of the asked kind. It then prints the fields common to every kind plus the
// sections of the matching document type.
int ShowProfile(const std::string& file, const ProfileKind& kind) {
  const ReadResult read = ReadWholeFile(file);
  if (const auto problem = ReadProblem(read)) return Fail(file + ": " + *problem);
  const Json::Value root = JsonFile::Parse(read.bytes);
  if (root.isNull()) return Fail(file + ": not JSON (or nested too deeply)");
  const Json::Value& device = Get(Get(root, "Device"), 0u);
  // The root is checked as an object too, since a JSON array is not null and passes the check
  // above.
  if (!root.isObject() || !device.isObject()) {
    return Fail(file + ": not a profile document (no device object in \"Device\")");
  }
  std::unique_ptr<CBasicProfiledata> doc = MakeProfileDocument(kind);
  doc->SetDeviceObject(device);

  Json::Value out(Json::objectValue);
  out["kind"] = kind.typeName;
  out["profilename"] = ReadText(Get(root, "profilename"));
  out["profileUUID"] = ReadText(Get(root, "profileUUID"));
  out["light"] = LightJson(doc->GetLightInfo());
  out["leds"] = LedsJson(doc->GetLightList());
  out["keys"] = KeysJson(doc->GetKeyList());
  // Only the cast that matches the document's type succeeds. A kind whose document is none of
  // these three types prints just the common fields.
  if (auto* mouse = dynamic_cast<CMouseProfiledata*>(doc.get())) AddMouse(*mouse, out);
  if (auto* keyboard = dynamic_cast<CKeyboardProfiledata*>(doc.get())) AddKeyboard(*keyboard, out);
  if (auto* headset = dynamic_cast<CRu6533Profiledata*>(doc.get())) AddHeadset(*headset, out);
  Print(out);
  return kExitOk;
}

// Reads the kind's profile list from the user data folder and prints each entry, marking the
// selected one and whether its document file is there.
int ListProfiles(const ProfileKind& kind) {
  // Only looks: no folder or list is created here.
  const std::string folder = UserDataFolderPath(kind.typeName);
  const std::string path = folder + kProfileListFileName;
  const ReadResult read = ReadWholeFile(path);
  // A missing list means nothing has been stored yet and gets kExitNothingStored. Every other read
  // problem is reported as a fault of the file.
  if (read.status == ReadStatus::Missing) {
    return Fail("no profile list in " + folder, kExitNothingStored);
  }
  if (const auto problem = ReadProblem(read)) return Fail(path + ": " + *problem);
  // The first read only checks that the file can be read; this call is what parses it as a list.
  const std::optional<StoredProfileList> stored = ReadProfileListFile(path);
  if (!stored) return Fail(path + ": not a profile list");

  Json::Value out(Json::objectValue);
  out["kind"] = kind.typeName;
  out["folder"] = folder;
  out["selected"] = stored->selected;
  Json::Value profiles(Json::arrayValue);
  for (size_t i = 0; i < stored->entries.size(); ++i) {
    const ProfileEntry& entry = stored->entries[i];
    Json::Value v(Json::objectValue);
    v["name"] = entry.name;
    v["uuid"] = entry.uuid;
    // An out-of-range selected value marks no entry.
    v["selected"] = static_cast<int>(i) == stored->selected;
    std::error_code error;
    // True only when the uuid is a plain file name and "<folder><uuid>.Json" is a regular file.
    // The name check keeps a uuid holding path parts from pointing outside the folder, and the
    // error-code overload returns false instead of throwing.
    v["document"] = IsPlainFileName(entry.uuid) &&
                    std::filesystem::is_regular_file(folder + entry.uuid + ".Json", error);
    profiles.append(v);
  }
  out["profiles"] = profiles;
  Print(out);
  return kExitOk;
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
  // "a,b" becomes "\"a,b\"" and a quote inside is doubled: say "hi" becomes "\"say \"\"hi\"\"\"".
  // A carriage return alone does not cause quoting.
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Uppercase and zero-padded to the given width: Hex(10, 2) gives "0A".
std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Prints one CSV row per entry of every key table, indexed within its own table. The virtual key,
// scan code and extended columns are filled only for the table named "keyboard", and the scan code
// comes from CaptureTable at the same index.
int ListKeys() {
  std::cout << "table,index,name_key,type,b1,b2,virtual_key,scan_code,extended\n";
  for (const KeyFunctionTable& table : KeyFunctionTables()) {
    const bool keyboard = std::string_view(table.name) == "keyboard";
    for (size_t i = 0; i < table.entries.size(); ++i) {
      const KeyTableEntry& entry = table.entries[i];
      std::cout << table.name << ',' << i << ',' << CsvField(entry.nameKey) << ',' << Hex(entry.code.type, 2)
                << ',' << Hex(entry.code.b1, 2) << ',' << Hex(entry.code.b2, 2) << ',';
      if (keyboard) std::cout << Hex(entry.id, 2);
      std::cout << ',';
      // Either branch writes one comma, so every row keeps nine columns; entries past
      // CaptureTable's end leave the last two empty.
      if (keyboard && i < CaptureTable().size()) {
        std::cout << Hex(CaptureTable()[i].scanCode, 2) << ',' << (CaptureTable()[i].extended ? 1 : 0);
      } else {
        std::cout << ',';
      }
      std::cout << '\n';
    }
  }
  return kExitOk;
}

// Dispatches on the first word: help, keys, device or profile.
int Run(const std::vector<std::string>& args) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    // No arguments is an error, so the usage goes to stderr; --help asked for it, so it goes to
    // stdout with success.
    PrintUsage(args.empty() ? std::cerr : std::cout);
    return args.empty() ? kExitError : kExitOk;
  }
  if (args[0] == "keys") {
    if (args.size() != 1) return Fail("keys takes no arguments");
    return ListKeys();
  }
  if (args[0] == "device") return RunDeviceCommand(std::vector<std::string>(args.begin() + 1, args.end()));
  if (args[0] != "profile" || args.size() < 2) {
    return Fail("unknown command; see vantorctl --help");
  }
  const std::string& command = args[1];
  std::vector<std::string> positional;
  std::optional<std::string> kindName;
  // Options may sit anywhere after the subcommand. "--kind X" and "--kind=X" are both accepted,
  // and the last one given wins.
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--kind") {
      if (i + 1 >= args.size()) return Fail("--kind needs a value");
      kindName = args[++i];
    } else if (args[i].rfind("--kind=", 0) == 0) {
      kindName = args[i].substr(7);
    } else if (args[i].rfind("--", 0) == 0) {
      return Fail("unknown option " + args[i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  // The kind is checked before the subcommand, so "profile foo" without --kind reports the missing
  // kind first.
  if (!kindName) return Fail("--kind is required (mouse, keyboard, MousePad or HD)");
  const ProfileKind* kind = FindProfileKind(*kindName);
  if (kind == nullptr)
    return Fail("unknown kind " + *kindName + " (mouse, keyboard, MousePad or HD)");

  if (command == "show") {
    if (positional.size() != 1) return Fail("profile show takes one FILE");
    return ShowProfile(positional[0], *kind);
  }
  if (command == "list") {
    if (!positional.empty()) return Fail("profile list takes no FILE");
    return ListProfiles(*kind);
  }
  return Fail("unknown profile command " + command + "; see vantorctl --help");
}

}  // namespace
}  // namespace vantor

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    // Any exception that escapes is caught below and exits with 2.
    return vantor::Run(args);
  } catch (const std::exception& e) {
    // Nothing here should throw; if jsoncpp still does, say so in one line.
    std::cerr << "vantorctl: " << e.what() << "\n";
    return 2;
  }
}
