/*
 * Implements the "vantorctl device" commands. RunDeviceCommand splits the raw words into an
 * Arguments value, rejects options that do not fit the command and dispatches it. Each command
 * validates its words before a Session takes the single-instance lock, builds the real or
 * simulated HID backend, lists the connected devices and opens the chosen device's report channel.
 * Settings commands then load the kind's selected profile, let a callback change it, save the
 * file, send the change to the device and read it back. The JSON is printed before a mismatch is
 * reported, and export and import work on files under the lock alone.
 */
#include "tools/device_control.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "base/folders.h"
#include "devices/protocol/mouse_controller.h"
#include "devices/protocol/pad_controller.h"
#include "macros/model/macro_library.h"
#include "platform/hidraw_backend.h"
#include "platform/single_instance.h"
#include "profiles/model/json_access.h"
#include "profiles/model/json_file.h"
#include "profiles/model/light_library.h"
#include "sim/demo.h"
#include "tools/ctl_output.h"
#include "tools/device_commands.h"
#include "transport/report_channel.h"

namespace vantor {
namespace {

// Said when another process holds the lock and that process answers as the program.
constexpr const char* kProgramOwnsDevices =
    "vantor-t518 is running and owns the devices; change the setting there or end it (tray menu, "
    "Exit) first";
// The code of a key that clicks the left button. device key refuses to take it from the last key
// that has it.
constexpr KeyFunctionCode kLeftClick{key_type::kMouseButton, 0x01, 0x00};

// The command line after "device": words in order, and the options by name.
struct Arguments {
  // Every argument not taken as an option or as --demo, in order; words[0] is the command.
  std::vector<std::string> words;
  // An option given twice keeps its last value.
  std::map<std::string, std::string> options;
  bool demo = false;

  // Nothing for an option never given, which differs from an option given an empty value such as
  // --path=.
  std::optional<std::string> Option(const std::string& name) const {
    const auto found = options.find(name);
    if (found == options.end()) return std::nullopt;
    return found->second;
  }
};

// Decimal only, with an optional minus sign: "12a", "", "+5" and values beyond int's range all
// give nothing.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A whole number within [low, high] or a one-line reason.
std::optional<int> ParseInRange(const std::string& what, const std::string& text, int low, int high,
                                std::string& problem) {
  const std::optional<int> value = ParseInt(text);
  // problem is overwritten, not appended, so when several values fail the last one is reported.
  // For example, ("STAGE", "7", 0, 4) sets it to: STAGE must be a whole number from 0 to 4 (not
  // "7").
  if (!value || *value < low || *value > high) {
    problem = what + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
              " (not \"" + text + "\")";
    return std::nullopt;
  }
  return value;
}

std::string HexCode(const KeyFunctionCode& code) {
  char text[16];
  // Only the low 24 bits are shown, always as six hex digits after 0x.
  std::snprintf(text, sizeof text, "0x%06x", static_cast<unsigned>(code.ToInt()) & 0xFFFFFFu);
  return text;
}

std::string HexBytes(std::span<const uint8_t> bytes) {
  std::string text;
  // Two lowercase digits per byte with no separator: {0x0a, 0xff} gives "0aff".
  for (uint8_t b : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", b);
    text += pair;
  }
  return text;
}

std::string HexId(uint16_t id) {
  char text[8];
  // text holds "0x", four digits and the terminator.
  std::snprintf(text, sizeof text, "0x%04x", id);
  return text;
}

Json::Value KeyFunctionJson(const KeyFunctionCode& code) {
  Json::Value v(Json::objectValue);
  v["code"] = HexCode(code);
  // name_key is "" for a code that no table names, while code is always filled.
  v["name_key"] = KeyFunctionNameKey(code);
  return v;
}

// --- Owning the devices ---------------------------------------------------------------------

// The program's single-instance lock, held for as long as the command works. Nothing when this
// process may go on; else the exit status, the reason said.
std::optional<int> TakeDevices(SingleInstance& instance) {
  // Held means this process keeps the lock while instance lives, so the caller must keep instance
  // alive for the whole command.
  switch (instance.TryHold()) {
    case SingleInstance::Hold::Held:
      return std::nullopt;
    case SingleInstance::Hold::HeldByOther:
      // The holder is told apart by whether it listens as the program; anything else holding the
      // lock is taken to be another vantorctl.
      if (instance.ProgramListening()) return Fail(kProgramOwnsDevices, kExitRefused);
      return Fail("another vantorctl is working with the devices; try again when it has finished", kExitRefused);
    case SingleInstance::Hold::Unavailable:
      // The program itself runs as the only instance in that case; so does the tool.
      return std::nullopt;
  }
  // Reached only for a value outside the three cases, which is let through like Held.
  return std::nullopt;
}

std::shared_ptr<HidBackend> MakeBackend(bool demo) {
  // The demo backend's devices live only as long as this process.
  if (demo) return MakeDemoBackend();
  return std::make_shared<HidrawBackend>();
}

// --- The device of a kind --------------------------------------------------------------------

// Everything a device command works with, in the order it is taken: the lock, the devices, the
// chosen device's channel.
class Session {
 public:
  // instance_ uses kApplicationName, the lock the program itself takes. args_ is a reference, so
  // the Arguments must outlive the Session.
  explicit Session(const Arguments& args) : args_(args), instance_(kApplicationName) {}

  // Takes the lock and lists the devices. Nothing when that went well, else the exit status.
  std::optional<int> Start() {
    // The lock comes before the backend, so no device is enumerated while the program holds it.
    if (const std::optional<int> refused = TakeDevices(instance_)) return refused;
    backend_ = MakeBackend(args_.demo);
    std::optional<std::vector<ConnectedDevice>> devices = FindConnectedDevices(backend_);
    // A failure to enumerate exits with status 1, like an absent device, not as a usage error.
    if (!devices) return Fail("cannot list the HID interfaces", kExitRefused);
    devices_ = std::move(*devices);
    return std::nullopt;
  }

  const std::vector<ConnectedDevice>& Devices() const { return devices_; }
  std::shared_ptr<HidBackend> BackendPointer() { return backend_; }

  // The first device of the kind (or the one at --path) with its channel opened. Nothing when
  // that went well, else the exit status.
  std::optional<int> OpenDevice(const ProfileKind& kind) {
    const std::optional<std::string> path = args_.Option("path");
    // Takes the first device, in enumeration order, whose profile kind is this kind, compared by
    // address. --path narrows this to a device whose path or interface node equals the option.
    for (const ConnectedDevice& device : devices_) {
      if (device.profileKind != &kind) continue;
      if (path && *path != device.path && *path != InterfaceNode(device.path)) continue;
      device_ = device;
      break;
    }
    // The demo hint is added only when simulated devices were not already in use.
    if (!device_) {
      return Fail(std::string("no ") + kind.typeName + " connected" + (path ? " at " + *path : std::string()) +
                      (args_.demo ? "" : " (--demo uses simulated devices)"),
                  kExitRefused);
    }
    // The channel is made only once a device has matched. It is kept in the Session so that
    // controllers built on it outlive this call.
    channel_ = std::make_unique<ReportChannel>(backend_);
    if (!channel_->Open(device_->path)) {
      return Fail("cannot open " + device_->path + ": " + channel_->Device().LastError(), kExitRefused);
    }
    // A device reached through a receiver needs its channel in receiver mode before the first
    // command.
    channel_->SetReceiverMode(device_->receiver);
    return std::nullopt;
  }

  // Valid only after OpenDevice succeeded; before that, both dereference an empty holder.
  const ConnectedDevice& Device() const { return *device_; }
  ReportChannel& Channel() { return *channel_; }

 private:
  const Arguments& args_;
  SingleInstance instance_;
  std::shared_ptr<HidBackend> backend_;
  std::vector<ConnectedDevice> devices_;
  std::optional<ConnectedDevice> device_;
  std::unique_ptr<ReportChannel> channel_;
};

Json::Value DeviceJson(const ConnectedDevice& device) {
  Json::Value v(Json::objectValue);
  // Kinds without profiles are named by DeviceKindName instead of a profile type name.
  v["kind"] = device.profileKind ? device.profileKind->typeName : DeviceKindName(device.kind);
  v["path"] = device.path;
  v["vendor_id"] = HexId(device.vendorId);
  v["product_id"] = HexId(device.productId);
  v["receiver"] = device.receiver;
  return v;
}

Json::Value ProfileJson(const ProfileEntry& entry, const std::string& file = {}) {
  Json::Value v(Json::objectValue);
  v["name"] = entry.name;
  v["uuid"] = entry.uuid;
  if (!file.empty()) v["file"] = file;
  return v;
}

Json::Value SelectedProfileJson(const KindProfiles& profiles) {
  const ProfileList& list = profiles.List();
  const int selected = list.GetSelectedIndex();
  // A null JSON value stands for no selection.
  if (selected < 0) return Json::Value();
  return ProfileJson(list.Entries()[static_cast<size_t>(selected)], list.CurrentProfilePath());
}

// --- device list ------------------------------------------------------------------------------

// The information block, read in the sequence every device of the family answers at ready
// (begin, read information, end); null when it did not answer.
Json::Value InformationJson(const std::shared_ptr<HidBackend>& backend, const ConnectedDevice& device) {
  // Only the mouse and the pad answer the report channel's information read.
  if (device.profileKind == nullptr || (std::string_view(device.profileKind->typeName) != "mouse" &&
                                        std::string_view(device.profileKind->typeName) != "MousePad")) {
    // Other kinds get null without any channel being opened.
    return Json::Value();
  }
  // A channel of its own, closed when it goes out of scope, separate from any Session channel.
  ReportChannel channel(backend);
  if (!channel.Open(device.path)) return Json::Value();
  channel.SetReceiverMode(device.receiver);
  DeviceInfoBlock info;
  channel.CmdBegin();
  const int result = channel.CmdReadInfo(info);
  // CmdEnd runs whatever the read returned, so the device always leaves the command sequence.
  channel.CmdEnd();
  if (result != kResultOk) return Json::Value();
  Json::Value v(Json::objectValue);
  v["bytes"] = HexBytes(info.bytes);
  v["key_entries"] = info.bytes[5];
  // Byte 6 counts in units of 128 bytes, so a 4 there is reported as 512.
  v["macro_memory_bytes"] = 128 * info.bytes[6];
  return v;
}

int ListDevices(const Arguments& args) {
  // Only the word "list" is allowed here; RunDeviceCommand has already refused --kind and --path.
  if (args.words.size() != 1) return Fail("device list takes no further words");
  Session session(args);
  if (const std::optional<int> status = session.Start()) return *status;
  Json::Value list(Json::arrayValue);
  for (const ConnectedDevice& device : session.Devices()) {
    Json::Value v = DeviceJson(device);
    v["information"] = InformationJson(session.BackendPointer(), device);
    // Only looked at: listing makes no profile.
    Json::Value profile;
    if (device.profileKind) {
      // The list file is read directly rather than through KindProfiles, whose constructor would
      // create a list and a first profile when none exists.
      const std::string folder = UserDataFolderPath(device.profileKind->typeName);
      if (const auto stored = ReadProfileListFile(folder + kProfileListFileName)) {
        // An unreadable list file or a selection outside the stored entries leaves profile null.
        if (stored->selected >= 0 && static_cast<size_t>(stored->selected) < stored->entries.size()) {
          profile = ProfileJson(stored->entries[static_cast<size_t>(stored->selected)]);
        }
      }
    }
    v["profile"] = profile;
    list.append(v);
  }
  Json::Value out(Json::objectValue);
  out["devices"] = list;
  Print(out);
  return kExitOk;
}

// --- Mouse and pad settings ------------------------------------------------------------------

int MacroCount(const std::string& folder, const ProfileKind& kind) {
  // A missing or unreadable macro library counts as no macros.
  const auto names = ReadMacroNames(folder + std::string(MacroLibraryFileName(kind.typeName)));
  return names ? static_cast<int>(names->size()) : 0;
}

// Macro assignments that name a macro the library no longer has fall back to the key's factory
// function, as the mouse page repairs them after a profile switch.
Json::Value MouseReadBackJson(const MouseSettingsReadBack& read) {
  Json::Value v(Json::objectValue);
  v["active_stage"] = read.activeStage;
  v["report_rate_index"] = read.reportRateIndex;
  // 0 stands for an index past the end of the rate table.
  v["report_rate_hz"] = read.reportRateIndex < ReportRatesHz().size() ? ReportRatesHz()[read.reportRateIndex] : 0;
  v["light"] = LightJson(read.light);
  return v;
}

Json::Value MouseProfileJson(CMouseProfiledata& doc) {
  Json::Value v(Json::objectValue);
  Json::Value stages(Json::arrayValue);
  const std::vector<DpiStage> list = doc.GetDpiStages();
  // At most kMouseDpiStageCount stages are shown, even when the document holds more. "dpi" is the
  // stored index converted, and StageDPIX is the index as stored.
  for (size_t i = 0; i < std::min(list.size(), kMouseDpiStageCount); ++i) {
    Json::Value s(Json::objectValue);
    s["stage"] = static_cast<int>(i);
    s["dpi"] = DpiFromIndex(list[i].dpiX);
    s["StageDPIX"] = list[i].dpiX;
    stages.append(s);
  }
  v["dpi"]["active"] = doc.GetActiveDpiStage();
  v["dpi"]["stages"] = stages;
  const int rate = doc.GetSystemStages().reportRate;
  v["report_rate_index"] = rate;
  // 0 when the stored index is at or past the end of the rate table.
  v["report_rate_hz"] = rate < static_cast<int>(ReportRatesHz().size()) ? ReportRatesHz()[static_cast<size_t>(rate)] : 0;
  v["light"] = LightJson(doc.GetLightInfo());
  return v;
}

// The settings block of the document, as WriteSettings sends it, read back as the mouse would
// give it.
MouseSettingsReadBack ExpectedMouseReadBack(CMouseProfiledata& doc, bool receiver) {
  const LightSetting light = doc.GetLightInfo();
  const std::vector<DpiStage> stages = doc.GetDpiStages();
  // Encoding and then decoding gives the document's values at the precision the mouse reports
  // them, so SameReadBack can compare the mouse's answer with them directly.
  const MouseSettingsBlock block =
      EncodeMouseSettings(light, stages, static_cast<uint8_t>(doc.GetActiveDpiStage()),
                          static_cast<uint8_t>(doc.GetSystemStages().reportRate), 0, receiver);
  return DecodeMouseSettings(block, light);
}

bool SameReadBack(const MouseSettingsReadBack& a, const MouseSettingsReadBack& b) {
  // Only these three fields decide whether the mouse took the settings.
  return a.light == b.light && a.activeStage == b.activeStage && a.reportRateIndex == b.reportRateIndex;
}

// The page's WriteSettings(0, 0, ...) for the document.
int WriteMouseSettings(MouseController& mouse, CMouseProfiledata& doc) {
  const std::vector<DpiStage> stages = doc.GetDpiStages();
  // The call that RunMouseSettings and ApplyProfile both use; a result of 1 means it was sent.
  return mouse.WriteSettings(doc.GetLightInfo(), stages, static_cast<uint8_t>(doc.GetActiveDpiStage()),
                             static_cast<uint8_t>(doc.GetSystemStages().reportRate), 0, 0);
}

Json::Value PadMirrorJson(const PadController::Mirror& m) {
  Json::Value v(Json::objectValue);
  // Mirror bytes 1 to 3 and 5 to 8 are the ones PadTookLight compares; bytes 6 to 8 become the
  // RRGGBB text.
  v["effect"] = m[1];
  v["brightness"] = m[2];
  v["speed"] = m[3];
  v["multicolor"] = m[5];
  char colour[8];
  std::snprintf(colour, sizeof colour, "%02x%02x%02x", m[6], m[7], m[8]);
  v["color"] = colour;
  return v;
}

// Whether the pad holds the lighting bytes that were sent (the others are the pad's own).
bool PadTookLight(const PadController::Mirror& sent, const PadController::Mirror& got) {
  // Bytes 0, 4 and any past 8 are left out, since the pad may report its own values there.
  for (size_t i : {1u, 2u, 3u, 5u, 6u, 7u, 8u}) {
    if (got[i] != sent[i]) return false;
  }
  return true;
}

// What a settings command did to the document it was given: whether it changed it (and the
// device is to follow), or why the value does not fit this profile.
struct Change {
  // writes false with an empty problem means show only, with nothing saved or sent.
  bool writes = false;
  // A non-empty problem ends the command with exit status 2 before anything is saved.
  std::string problem;
};

// The mouse: ready, the profile loaded, changed and saved, the settings block sent and read
// back. change edits the document; it sets problem for a value that does not fit.
int RunMouseSettings(const Arguments& args, const std::function<Change(CMouseProfiledata&)>& change) {
  const ProfileKind& kind = *FindProfileKind("mouse");
  Session session(args);
  if (const std::optional<int> status = session.Start()) return *status;
  if (const std::optional<int> status = session.OpenDevice(kind)) return *status;
  MouseController mouse(session.Channel());
  // The device tables are read before the profile is touched, so a mouse that does not answer
  // leaves the profile as it was.
  if (!mouse.ReadDeviceTables()) return Fail("the mouse at " + session.Device().path + " did not answer", kExitRefused);

  KindProfiles profiles(kind);
  CMouseProfiledata doc;
  if (!profiles.LoadSelected(doc)) return Fail("no profile of the mouse is selected", kExitRefused);
  // change runs after the profile has loaded, so it can check values against it, such as its stage
  // count.
  const Change done = change(doc);
  if (!done.problem.empty()) return Fail(done.problem);
  if (done.writes) {
    // The file is saved before the device is written. A device that fails afterwards still leaves
    // the profile holding the change, as the messages say.
    if (!doc.Save()) return Fail("cannot save " + doc.GetProfilePath(), kExitRefused);
    if (WriteMouseSettings(mouse, doc) != 1) return Fail("the mouse is offline", kExitRefused);
  }
  // The settings are read back whether or not anything was written, so a show command reports the
  // mouse's state too.
  const std::optional<MouseSettingsReadBack> read = mouse.ReadActiveSettings(doc.GetLightInfo());
  if (!read) return Fail("the mouse did not answer the settings read", kExitRefused);

  Json::Value out = DeviceJson(session.Device());
  out["profile"] = SelectedProfileJson(profiles);
  out["settings"] = MouseProfileJson(doc);
  out["device"] = MouseReadBackJson(*read);
  // Printed before the comparison, so exit status 1 for a mouse that did not take the settings
  // still comes with the JSON.
  Print(out);
  if (done.writes && !SameReadBack(*read, ExpectedMouseReadBack(doc, session.Channel().ReceiverMode()))) {
    return Fail("the mouse did not take the settings; the profile holds them", kExitRefused);
  }
  return kExitOk;
}

// The pad: its lighting is all it keeps. The block is sent as the page sends it after a change
// (its mirror as a fresh page has it, with the profile's lighting), then read back.
int RunPadLight(const Arguments& args, const std::function<Change(CBasicProfiledata&)>& change) {
  const ProfileKind& kind = *FindProfileKind("MousePad");
  Session session(args);
  if (const std::optional<int> status = session.Start()) return *status;
  if (const std::optional<int> status = session.OpenDevice(kind)) return *status;
  PadController pad(session.Channel());
  // ReadDeviceInfo fills the controller's mirror, which WriteSettings later sends with the
  // profile's lighting applied.
  if (!pad.ReadDeviceInfo()) return Fail("the mouse pad at " + session.Device().path + " did not answer", kExitRefused);

  KindProfiles profiles(kind);
  CBasicProfiledata doc;
  if (!profiles.LoadSelected(doc)) return Fail("no profile of the mouse pad is selected", kExitRefused);
  const Change done = change(doc);
  if (!done.problem.empty()) return Fail(done.problem);
  if (done.writes) {
    if (!doc.Save()) return Fail("cannot save " + doc.GetProfilePath(), kExitRefused);
    pad.ApplyLightState(doc.GetLightInfo());
    pad.WriteSettings(0);
  }
  // Without a write, sent is the mirror as read at ready and is never compared.
  const PadController::Mirror sent = pad.Settings();
  // A fresh controller reads the device, so the comparison is against what the pad holds, not
  // against pad's own mirror.
  PadController readBack(session.Channel());
  if (!readBack.ReadActiveSettings()) return Fail("the mouse pad did not answer the settings read", kExitRefused);

  Json::Value out = DeviceJson(session.Device());
  out["profile"] = SelectedProfileJson(profiles);
  out["settings"]["light"] = LightJson(doc.GetLightInfo());
  out["device"] = PadMirrorJson(readBack.Settings());
  Print(out);
  if (done.writes && !PadTookLight(sent, readBack.Settings())) {
    return Fail("the mouse pad did not take the lighting; the profile holds it", kExitRefused);
  }
  return kExitOk;
}

// --kind: the mouse unless told otherwise; the pad's type name is "MousePad".
std::optional<std::string> DeviceKindOption(const Arguments& args, std::string& problem) {
  // Any kind besides mouse and MousePad is refused, even if FindProfileKind knows it.
  const std::string name = args.Option("kind").value_or("mouse");
  const ProfileKind* kind = FindProfileKind(name);
  if (kind == nullptr || (std::string_view(kind->typeName) != "mouse" && std::string_view(kind->typeName) != "MousePad")) {
    problem = "unknown kind " + name + " (mouse or MousePad)";
    return std::nullopt;
  }
  return kind->typeName;
}

int Dpi(const Arguments& args) {
  const std::vector<std::string>& w = args.words;
  enum class What { Show, Set, Active } what = What::Show;
  std::string problem;
  std::optional<int> stage, dpi, active;
  // Three forms: no further word shows the stages, then set STAGE DPI and active STAGE. Any other
  // count or word is a usage error.
  if (w.size() == 1) {
    what = What::Show;
  } else if (w[1] == "set" && w.size() == 4) {
    what = What::Set;
    stage = ParseInRange("STAGE", w[2], 0, static_cast<int>(kMouseDpiStageCount) - 1, problem);
    // DPI is parsed only when the stage was valid, so the first problem found is the one reported.
    if (stage) dpi = ParseInRange("DPI", w[3], DpiFromIndex(0), DpiFromIndex(kDpiIndexMax), problem);
    // A DPI within range but not one of the mouse's steps is refused, because converting it to an
    // index and back must give it unchanged.
    if (dpi && DpiFromIndex(DpiIndexFromDpi(*dpi)) != *dpi) {
      const int index = DpiIndexFromDpi(*dpi);
      // If the index the DPI maps to lies above it, the neighbours are that index and the one
      // below; otherwise they are that index and the one above.
      const int below = DpiFromIndex(DpiFromIndex(index) > *dpi ? index - 1 : index);
      const int above = DpiFromIndex(DpiFromIndex(index) > *dpi ? index : index + 1);
      problem = "the mouse has no DPI " + std::to_string(*dpi) + "; the nearest are " + std::to_string(below) +
                " and " + std::to_string(above);
    }
  } else if (w[1] == "active" && w.size() == 3) {
    what = What::Active;
    active = ParseInRange("the active stage", w[2], 0, static_cast<int>(kMouseDpiStageCount) - 1, problem);
  } else {
    problem = "usage: device dpi [set STAGE DPI | active STAGE]";
  }
  if (!problem.empty()) return Fail(problem);
  return RunMouseSettings(args, [&](CMouseProfiledata& doc) {
    Change change;
    std::vector<DpiStage> stages = doc.GetDpiStages();
    // The stage number is checked against the profile's own stage count here, since only the
    // loaded profile knows it.
    const size_t shown = std::min(stages.size(), kMouseDpiStageCount);
    // n is unused for Show.
    const int n = what == What::Set ? *stage : what == What::Active ? *active : 0;
    if (what != What::Show && static_cast<size_t>(n) >= shown) {
      change.problem = "stage " + std::to_string(n) + ": the profile has " + std::to_string(shown) +
                       " stages (numbered from 0)";
      return change;
    }
    if (what == What::Set) {
      // As a DPI typed into the stage's edit: the stage list with the new index, the document,
      // the file, the block.
      stages[static_cast<size_t>(n)].dpiX = static_cast<uint16_t>(DpiIndexFromDpi(*dpi));
      doc.SetDpiStages(stages);
      change.writes = true;
    } else if (what == What::Active) {
      // The page keeps the active stage in the document until its next save; a command ends
      // here, so it saves now or the profile would send the old stage back next time.
      doc.SetActiveDpiStage(n);
      change.writes = true;
    }
    return change;
  });
}

int Rate(const Arguments& args, const std::string& kind) {
  if (kind != "mouse") return Fail("the mouse pad has no report rate");
  if (args.words.size() > 2) return Fail("usage: device rate [HZ]");
  std::optional<int> index;
  if (args.words.size() == 2) {
    const std::optional<int> hz = ParseInt(args.words[1]);
    // HZ must be a decimal number that is exactly one of the table's rates: "1000" gives index 3,
    // while "1024" fails.
    index = hz ? ReportRateIndexOfHz(*hz) : std::nullopt;
    if (!index) return Fail("report rate must be one of 125, 250, 500, 1000, 2000 (not \"" + args.words[1] + "\")");
  }
  return RunMouseSettings(args, [&](CMouseProfiledata& doc) {
    Change change;
    // Without HZ the callback changes nothing and the command only shows the rate.
    if (!index) return change;
    MouseSystemSettings settings = doc.GetSystemStages();
    // The stored value is the rate's index, not its frequency.
    settings.reportRate = static_cast<uint16_t>(*index);
    doc.SetSystemStages(settings);
    change.writes = true;
    return change;
  });
}

// The lighting options, checked before any device is asked. Effects are checked against the
// kind's modes once the profile's folder is known.
struct Colour {
  uint8_t red, green, blue;
};

struct LightChange {
  std::optional<int> effect, brightness, speed;
  std::optional<Colour> colour;
};

std::optional<Colour> ParseColour(std::string text) {
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  // Exactly six characters after an optional '#'. "#ff8000" gives red 255, green 128 and blue 0,
  // while "fff" and "0xff8000" fail.
  if (text.size() != 6) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Each cast keeps the low byte of its shift.
  return Colour{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// The effect numbers the kind's mode drop-down offers, as the lighting panel builds it.
std::vector<int> OfferedEffects(const ProfileKind& kind) {
  LightNameLists lists;
  // The modes come from the default light file and the kind's user light library.
  LoadLightNameLists(DefaultDataFolder() + "default_light.json", UserDataFolderPath(kind.typeName) + kLightLibraryFileName,
                     kind.lightTableIndex, lists);
  std::vector<int> offered;
  const std::vector<LightModeEntry> entries = BuildModeEntries(lists, kind.lightTableIndex);
  for (size_t i = 0; i < entries.size(); ++i) {
    // An effect number is the entry's position in the full list, hidden entries included, so the
    // offered numbers can have gaps.
    if (entries[i].visible) offered.push_back(static_cast<int>(i));
  }
  return offered;
}

Change ApplyLight(CBasicProfiledata& doc, const LightChange& wanted, const ProfileKind& kind) {
  Change change;
  LightSetting light = doc.GetLightInfo();
  if (wanted.effect) {
    // The offered effects are loaded only when --effect was given.
    const std::vector<int> offered = OfferedEffects(kind);
    if (std::find(offered.begin(), offered.end(), *wanted.effect) == offered.end()) {
      std::string list;
      // The offered numbers are joined by spaces for the message, such as "0 1 2 5".
      for (int e : offered) list += (list.empty() ? "" : " ") + std::to_string(e);
      change.problem = "effect " + std::to_string(*wanted.effect) + " is not offered for the " + kind.typeName +
                       " (offered: " + list + ")";
      return change;
    }
    light.selectItem = static_cast<uint8_t>(*wanted.effect);
  }
  // Light parsed brightness and speed to 0..kMaxLightLevel and effect to 0..255; in that range the
  // narrowing casts keep their values.
  if (wanted.brightness) light.light = static_cast<uint8_t>(*wanted.brightness);
  if (wanted.speed) light.speed = static_cast<uint8_t>(*wanted.speed);
  if (wanted.colour) {
    // A chosen colour ends the multi-colour mode, as it does in the lighting panel.
    light.red = wanted.colour->red;
    light.green = wanted.colour->green;
    light.blue = wanted.colour->blue;
    light.multiColor = 0;
  }
  // With no lighting option given, the document is left as it was and the command only shows.
  change.writes = wanted.effect || wanted.brightness || wanted.speed || wanted.colour;
  if (change.writes) doc.SetLightInfo(light);
  return change;
}

int Light(const Arguments& args, const std::string& kindName) {
  if (args.words.size() != 1) return Fail("usage: device light [--effect N] [--color RRGGBB] [--brightness 0-4] [--speed 0-4]");
  LightChange wanted;
  std::string problem;
  // Each failed parse overwrites problem, so with several bad options the last is reported. All
  // are checked before any device is asked.
  if (auto v = args.Option("effect")) wanted.effect = ParseInRange("--effect", *v, 0, 255, problem);
  if (auto v = args.Option("brightness")) wanted.brightness = ParseInRange("--brightness", *v, 0, kMaxLightLevel, problem);
  if (auto v = args.Option("speed")) wanted.speed = ParseInRange("--speed", *v, 0, kMaxLightLevel, problem);
  if (auto v = args.Option("color")) {
    wanted.colour = ParseColour(*v);
    if (!wanted.colour) problem = "--color must be six hex digits RRGGBB (not \"" + *v + "\")";
  }
  if (!problem.empty()) return Fail(problem);
  const ProfileKind& kind = *FindProfileKind(kindName);
  // A CMouseProfiledata binds to the CBasicProfiledata reference that ApplyLight takes, so both
  // kinds share it.
  if (kindName == "mouse") {
    return RunMouseSettings(args, [&](CMouseProfiledata& doc) { return ApplyLight(doc, wanted, kind); });
  }
  return RunPadLight(args, [&](CBasicProfiledata& doc) { return ApplyLight(doc, wanted, kind); });
}

// --- device key ------------------------------------------------------------------------------

int Key(const Arguments& args, const std::string& kind) {
  if (kind != "mouse") return Fail("the mouse pad has no keys");
  const std::vector<std::string>& w = args.words;
  if (w.size() != 2 && w.size() != 3) return Fail("usage: device key N [FUNCTION]");
  std::string problem;
  // Key numbers are bounded by kMousePageKeyCount here, before the profile's own key count is
  // known.
  const std::optional<int> key = ParseInRange("key N", w[1], 0, static_cast<int>(kMousePageKeyCount) - 1, problem);
  if (!key) return Fail(problem);
  std::optional<KeyFunctionCode> code;
  if (w.size() == 3) {
    // FUNCTION is looked up before any device is touched, so an unknown name causes no device
    // traffic.
    code = FindKeyFunction(w[2]);
    if (!code) return Fail("unknown key function " + w[2] + "; vantorctl keys lists them (name_key)");
  }
  const auto n = static_cast<size_t>(*key);

  const ProfileKind& mouseKind = *FindProfileKind("mouse");
  Session session(args);
  if (const std::optional<int> status = session.Start()) return *status;
  if (const std::optional<int> status = session.OpenDevice(mouseKind)) return *status;
  MouseController mouse(session.Channel());
  if (!mouse.ReadDeviceTables()) return Fail("the mouse at " + session.Device().path + " did not answer", kExitRefused);
  KindProfiles profiles(mouseKind);
  CMouseProfiledata doc;
  if (!profiles.LoadSelected(doc)) return Fail("no profile of the mouse is selected", kExitRefused);
  std::vector<KeyAssignment> keys = doc.GetKeyList();
  if (n >= keys.size()) return Fail("key " + std::to_string(n) + ": the profile has " + std::to_string(keys.size()) + " keys");
  // A key past the end of the mouse's key map gets kUnmappedKey, the same as a key the map leaves
  // unmapped.
  const uint8_t entry = n < mouse.KeyMap().size() ? mouse.KeyMap()[n] : kUnmappedKey;

  std::optional<int> macroExcess;
  if (code) {
    // Taking left click from key n is refused unless another key still has it. Keys are told apart
    // by address, so n itself does not count.
    if (keys[n].current == kLeftClick && !(*code == kLeftClick)) {
      const bool another = std::any_of(keys.begin(), keys.end(),
                                       [&](const KeyAssignment& k) { return &k != &keys[n] && k.current == kLeftClick; });
      if (!another) return Fail("key " + std::to_string(n) + " is the last key that clicks the left button; it keeps it");
    }
    // Without its factory code in the mouse's table the key cannot be written: change nothing.
    if (entry == kUnmappedKey) {
      return Fail("the mouse's key table has no entry for key " + std::to_string(n) + "; nothing changed", kExitRefused);
    }
    keys[n].current = *code;
    doc.SetKeyList(keys);
    // Saved before anything is sent, so if the device fails the profile still holds the key.
    if (!doc.Save()) return Fail("cannot save " + doc.GetProfilePath(), kExitRefused);
    // As the key panel sends keys: the macros they may name, then the key table.
    const std::string folder = UserDataFolderPath(mouseKind.typeName);
    const auto macros = ReadMacroLibraryEvents(folder, MacroLibraryFileName(mouseKind.typeName));
    // A missing macro library sends an empty set of macros.
    const int macroResult = mouse.WriteMacros(macros ? std::span<const std::vector<MacroEvent>>(*macros)
                                                     : std::span<const std::vector<MacroEvent>>());
    if (macroResult < 0) return Fail("the mouse is offline", kExitRefused);
    // A positive result is the number of events too many. The key table is still sent, and the
    // shortfall is reported after the output.
    if (macroResult > 0) macroExcess = macroResult;
    if (mouse.WriteKeyTable(0, keys) != 1) return Fail("the mouse did not take the key table", kExitRefused);
  }

  Json::Value out = DeviceJson(session.Device());
  out["profile"] = SelectedProfileJson(profiles);
  out["key"] = static_cast<int>(n);
  out["function"] = KeyFunctionJson(keys[n].current);
  out["default"] = KeyFunctionJson(keys[n].defaultCode);
  Json::Value device(Json::objectValue);
  std::optional<KeyFunctionCode> onDevice;
  // An unmapped key gets an empty device object and no read-back.
  if (entry != kUnmappedKey) {
    // Read back as the next start reads it.
    MouseController check(session.Channel());
    if (!check.ReadDeviceTables()) return Fail("the mouse did not answer the key table read", kExitRefused);
    const std::vector<uint8_t>& table = check.KeyTableImage();
    // Three bytes per entry, so entry 4 occupies bytes 12 to 14. A table too short for the entry
    // leaves onDevice empty.
    if (3u * entry + 2 < table.size()) {
      onDevice = KeyFunctionCode{table[3u * entry], table[3u * entry + 1], table[3u * entry + 2]};
      device["entry"] = entry;
      device["function"] = KeyFunctionJson(*onDevice);
    }
  }
  out["device"] = device;
  Print(out);
  if (macroExcess) {
    return Fail("the macros need " + std::to_string(*macroExcess) +
                    " events fewer to fit the mouse's memory; they were not sent (the key table was)",
                kExitRefused);
  }
  // Without FUNCTION there is nothing to compare. With it, a missing or different read-back is a
  // failure.
  if (code && onDevice != code) return Fail("the mouse did not take the key; the profile holds it", kExitRefused);
  return kExitOk;
}

// --- device profile --------------------------------------------------------------------------

int ApplyProfile(const Arguments& args, const ProfileKind& kind) {
  Session session(args);
  if (const std::optional<int> status = session.Start()) return *status;
  if (const std::optional<int> status = session.OpenDevice(kind)) return *status;
  const bool isMouse = std::string_view(kind.typeName) == "mouse";
  std::optional<MouseController> mouse;
  std::optional<PadController> pad;
  if (isMouse) {
    mouse.emplace(session.Channel());
    // The device is asked before the selection changes, so a device that does not answer leaves
    // the profile list as it was.
    if (!mouse->ReadDeviceTables()) return Fail("the mouse at " + session.Device().path + " did not answer", kExitRefused);
  } else {
    pad.emplace(session.Channel());
    if (!pad->ReadDeviceInfo()) return Fail("the mouse pad at " + session.Device().path + " did not answer", kExitRefused);
  }
  KindProfiles profiles(kind);
  // words[2] is the NAME or UUID; Profile has already checked the word count.
  const int index = profiles.FindEntry(args.words[2]);
  if (index < 0) return Fail(std::string("no ") + kind.typeName + " profile named " + args.words[2]);
  // The selection is recorded in the list file before anything is sent, so it stays even if
  // sending fails.
  if (!profiles.List().SelectProfile(index)) return Fail("cannot record the selection in " + profiles.List().ListPath(), kExitRefused);

  // The profile switch: load, repair macro keys, settings, macros, keys.
  Json::Value out = DeviceJson(session.Device());
  out["profile"] = SelectedProfileJson(profiles);
  if (isMouse) {
    CMouseProfiledata doc;
    profiles.LoadSelected(doc);
    std::vector<KeyAssignment> keys = doc.GetKeyList();
    // Keys that name macros beyond the library's count are repaired in memory only. The document
    // is not saved here, so only what goes to the device changes.
    RepairMacroAssignments(keys, static_cast<size_t>(MacroCount(profiles.List().Folder(), kind)));
    doc.SetKeyList(keys);
    // Order as in a profile switch: settings first, then macros, then the key table.
    if (WriteMouseSettings(*mouse, doc) != 1) return Fail("the mouse is offline", kExitRefused);
    const auto macros = ReadMacroLibraryEvents(profiles.List().Folder(), MacroLibraryFileName(kind.typeName));
    const int macroResult = mouse->WriteMacros(macros ? std::span<const std::vector<MacroEvent>>(*macros)
                                                      : std::span<const std::vector<MacroEvent>>());
    mouse->WriteKeyTable(0, keys);
    const std::optional<MouseSettingsReadBack> read = mouse->ReadActiveSettings(doc.GetLightInfo());
    if (!read) return Fail("the mouse did not answer the settings read", kExitRefused);
    out["settings"] = MouseProfileJson(doc);
    out["device"] = MouseReadBackJson(*read);
    Print(out);
    // Macro failures are reported only after the output is printed.
    if (macroResult < 0) return Fail("the mouse is offline", kExitRefused);
    if (macroResult > 0) {
      return Fail("the macros need " + std::to_string(macroResult) +
                      " events fewer to fit the mouse's memory; they were not sent",
                  kExitRefused);
    }
    if (!SameReadBack(*read, ExpectedMouseReadBack(doc, session.Channel().ReceiverMode()))) {
      return Fail("the mouse did not take the settings", kExitRefused);
    }
    return kExitOk;
  }
  CBasicProfiledata doc;
  profiles.LoadSelected(doc);
  // The mirror from ReadDeviceInfo takes the profile's lighting and is sent.
  pad->ApplyLightState(doc.GetLightInfo());
  pad->WriteSettings(0);
  PadController readBack(session.Channel());
  if (!readBack.ReadActiveSettings()) return Fail("the mouse pad did not answer the settings read", kExitRefused);
  out["settings"]["light"] = LightJson(doc.GetLightInfo());
  out["device"] = PadMirrorJson(readBack.Settings());
  Print(out);
  // Compared with the mirror that was sent, as pad holds it after WriteSettings.
  if (!PadTookLight(pad->Settings(), readBack.Settings())) {
    return Fail("the mouse pad did not take the lighting", kExitRefused);
  }
  return kExitOk;
}

// Export and import touch only files; they still hold the lock, since the running program keeps
// the profile list in memory and would write its own over an entry added beside it.
int ExportProfile(const Arguments& args, const ProfileKind& kind) {
  SingleInstance instance(kApplicationName);
  // Only the lock is taken; export lists no devices and needs no backend.
  if (const std::optional<int> refused = TakeDevices(instance)) return *refused;
  KindProfiles profiles(kind);
  const int index = profiles.FindEntry(args.words[2]);
  if (index < 0) return Fail(std::string("no ") + kind.typeName + " profile named " + args.words[2]);
  // The entry's document, whichever is selected: exporting changes no selection.
  const ProfileEntry entry = profiles.List().Entries()[static_cast<size_t>(index)];
  const std::string source = profiles.List().ProfilePath(entry.uuid);
  // An entry with no document path reads as null and fails the object check below.
  const Json::Value doc = source.empty() ? Json::Value() : JsonFile::Read(source);
  if (!doc.isObject()) return Fail("profile " + entry.name + " has no readable document (" + source + ")");
  if (!JsonFile::Write(args.words[3], doc)) return Fail("cannot write " + args.words[3]);
  Json::Value out(Json::objectValue);
  out["kind"] = kind.typeName;
  // The output gives the destination as the entry's file.
  out["exported"] = ProfileJson(entry, args.words[3]);
  Print(out);
  return kExitOk;
}

int ImportProfile(const Arguments& args, const ProfileKind& kind) {
  SingleInstance instance(kApplicationName);
  if (const std::optional<int> refused = TakeDevices(instance)) return *refused;
  KindProfiles profiles(kind);
  const std::string& file = args.words[2];
  const size_t before = profiles.List().Entries().size();
  // Success needs both a true result and exactly one new entry; anything else is diagnosed below.
  if (!profiles.List().ImportProfile(file) || profiles.List().Entries().size() != before + 1) {
    const Json::Value doc = JsonFile::Read(file);
    // The diagnosis reads the file again. A file that is not a profile document is bad input, with
    // exit status 2.
    if (!doc.isObject() || Get(doc, "profileUUID").isNull() || !Get(doc, "profilename").isString()) {
      return Fail(file + ": not a profile document (a JSON object with \"profilename\" and \"profileUUID\")");
    }
    // A valid document that still could not be added points at the list file, with exit status 1.
    return Fail("cannot add the profile to " + profiles.List().ListPath(), kExitRefused);
  }
  // The imported entry is taken to be the list's last.
  const ProfileEntry& entry = profiles.List().Entries().back();
  Json::Value out(Json::objectValue);
  out["kind"] = kind.typeName;
  out["imported"] = ProfileJson(entry, profiles.List().ProfilePath(entry.uuid));
  Print(out);
  return kExitOk;
}

int Profile(const Arguments& args, const std::string& kindName) {
  const std::vector<std::string>& w = args.words;
  const ProfileKind& kind = *FindProfileKind(kindName);
  // The word count picks the form: apply and import take one more word, export two.
  if (w.size() == 3 && w[1] == "apply") return ApplyProfile(args, kind);
  if (w.size() == 4 && w[1] == "export") return ExportProfile(args, kind);
  if (w.size() == 3 && w[1] == "import") return ImportProfile(args, kind);
  return Fail("usage: device profile apply NAME|UUID | export NAME|UUID FILE | import FILE");
}

// Splits the words from the options; options take their value as the next word or after "=".
std::optional<Arguments> ParseArguments(const std::vector<std::string>& raw, std::string& problem) {
  // The options that take a value. --demo is the only flag, and any other name is refused.
  static const char* const kValued[] = {"kind", "path", "effect", "color", "brightness", "speed"};
  Arguments args;
  // For example, {"light", "--color", "ff8000", "--demo"} gives the words {"light"}, color
  // "ff8000" and demo set.
  for (size_t i = 0; i < raw.size(); ++i) {
    const std::string& a = raw[i];
    if (a == "--demo") {
      args.demo = true;
      continue;
    }
    // "--" alone and anything not starting with "--" are words.
    if (a.rfind("--", 0) != 0 || a.size() == 2) {
      args.words.push_back(a);
      continue;
    }
    std::string name = a.substr(2);
    std::optional<std::string> value;
    // "--kind=MousePad" splits at the first '=', and "--color=" gives an empty value.
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (std::find_if(std::begin(kValued), std::end(kValued), [&](const char* v) { return name == v; }) ==
        std::end(kValued)) {
      problem = "unknown option --" + name;
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 >= raw.size()) {
        problem = "--" + name + " needs a value";
        return std::nullopt;
      }
      // The next argument is taken whatever it is, even one starting with "--": "--path --demo"
      // sets path to "--demo".
      value = raw[++i];
    }
    args.options[name] = *value;
  }
  return args;
}

}  // namespace

const char* DeviceUsage() {
  return "       vantorctl device list [--demo]\n"
         "       vantorctl device dpi [set STAGE DPI | active STAGE]\n"
         "       vantorctl device rate [HZ]\n"
         "       vantorctl device light [--effect N] [--color RRGGBB] [--brightness 0-4] [--speed 0-4]\n"
         "       vantorctl device key N [FUNCTION]\n"
         "       vantorctl device profile apply NAME|UUID | export NAME|UUID FILE | import FILE\n"
         "device commands take --kind mouse|MousePad (default mouse), --path P to pick one device,\n"
         "and --demo for simulated devices that live as long as the command. Stages and keys are\n"
         "numbered from 0; FUNCTION is a name_key of vantorctl keys. Each change goes into the\n"
         "selected profile and then to the device, as the program does it. They refuse while\n"
         "vantor-t518 runs (exit status 1).\n";
}

int RunDeviceCommand(const std::vector<std::string>& raw) {
  std::string problem;
  const std::optional<Arguments> parsed = ParseArguments(raw, problem);
  // Parse problems exit with status 2 before any lock is taken.
  if (!parsed) return Fail(problem);
  const Arguments& args = *parsed;
  if (args.words.empty()) return Fail("device needs a command; see vantorctl --help");
  const std::string& command = args.words[0];
  if (command == "list") {
    // Checked before --kind is resolved, so list refuses --kind with this message instead of
    // validating it.
    if (args.options.count("kind") || args.options.count("path")) return Fail("device list takes only --demo");
  }
  // Every command has a kind, mouse when none is given.
  const std::optional<std::string> kind = DeviceKindOption(args, problem);
  if (!kind) return Fail(problem);
  const bool lightCommand = command == "light";
  // Lighting options given to any command but device light are usage errors.
  for (const char* option : {"effect", "color", "brightness", "speed"}) {
    if (!lightCommand && args.options.count(option)) return Fail("--" + std::string(option) + " belongs to device light");
  }
  if (command == "list") return ListDevices(args);
  if (command == "dpi") {
    // dpi refuses the pad here, while rate and key refuse it inside their own functions.
    if (*kind != "mouse") return Fail("the mouse pad has no DPI stages");
    return Dpi(args);
  }
  if (command == "rate") return Rate(args, *kind);
  if (command == "light") return Light(args, *kind);
  if (command == "key") return Key(args, *kind);
  if (command == "profile") return Profile(args, *kind);
  return Fail("unknown device command " + command + "; see vantorctl --help");
}

}  // namespace vantor
