/*
 * Binds the four simulated devices of the demo backend to kind names and answers a test's requests
 * about them: plugging and unplugging, reading memory regions, setting faults and pressing
 * keyboard keys. The constructor looks up each model in the backend once and keeps its shared
 * pointer, so every later call reaches the same model, plugged or not. Each method compares the
 * kind string against the four names in turn, and an unknown kind falls through to false, null or
 * nullopt. Region reads build fresh byte vectors, with one helper answering the regions that all
 * command devices share.
 */
#include "automation/demo_devices.h"

#include <algorithm>

#include "sim/demo.h"
#include "sim/sim_headset.h"
#include "sim/sim_keyboard.h"
#include "sim/sim_mouse.h"
#include "sim/sim_pad.h"

namespace vantor {

namespace {

// Copies a fixed-size block into a vector so it fits the optional-vector result that every region
// reader returns.
template <size_t N>
std::vector<uint8_t> ToVector(const std::array<uint8_t, N>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// The settings blocks of the pad or the headset one after the other.
template <class Device>
std::vector<uint8_t> SettingsBlocks(const Device& device) {
  // Profile p's block lands at offset p times kSimSettingsBlockSize; with 21-byte blocks, byte 3
  // of profile 2 sits at offset 45.
  std::vector<uint8_t> blocks;
  blocks.reserve(Device::kProfileCount * kSimSettingsBlockSize);
  for (size_t p = 0; p < Device::kProfileCount; ++p) {
    const SimSettingsBlock block = device.ProfileBlock(p);
    blocks.insert(blocks.end(), block.begin(), block.end());
  }
  return blocks;
}

// The regions every command device has.
std::optional<std::vector<uint8_t>> CommonRegion(const SimCommandDevice& device, std::string_view region) {
  // Only these three names are answered; any other region yields nullopt, so each kind can fall
  // back here for names it does not handle itself.
  if (region == "info") return ToVector(device.InfoBlock());
  if (region == "leds") return device.LastLedFrame();
  if (region == "status") return ToVector(device.StatusRecord());
  return std::nullopt;
}

}  // namespace

// Exact, case-sensitive comparison against the kind list; the script parser uses it to reject a
// kind before any step runs.
bool DemoDevices::IsKind(std::string_view kind) {
  return std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end();
}

// Says only whether a region name exists at all, not whether a given kind has that region.
bool DemoDevices::IsRegion(std::string_view region) {
  return std::find(kRegions.begin(), kRegions.end(), region) != kRegions.end();
}

// Members initialise in declaration order with backend_ first, so each device lookup below already
// sees the backend.
DemoDevices::DemoDevices()
    : backend_(MakeDemoBackend()),
      mouse_(backend_->DeviceAs<SimMouse>(kDemoMouseName)),
      pad_(backend_->DeviceAs<SimMousePad>(kDemoPadName)),
      headset_(backend_->DeviceAs<SimHeadset>(kDemoHeadsetName)),
      keyboard_(backend_->DeviceAs<SimKeyboard>(kDemoKeyboardName)) {}

DemoDevices::~DemoDevices() = default;

bool DemoDevices::Plug(std::string_view kind) {
  // A non-empty result from the backend's Plug counts as success.
  if (kind == "mouse") return !backend_->Plug(mouse_, kDemoMouseName).empty();
  if (kind == "pad") return !backend_->Plug(pad_, kDemoPadName).empty();
  if (kind == "headset") return !backend_->Plug(headset_, kDemoHeadsetName).empty();
  if (kind == "keyboard") return !backend_->Plug(keyboard_, kDemoKeyboardName).empty();
  return false;
}

bool DemoDevices::Unplug(std::string_view kind) {
  // By the device, not the name: the name could by now hold another device.
  if (kind == "mouse") return backend_->Unplug(*mouse_);
  if (kind == "pad") return backend_->Unplug(*pad_);
  if (kind == "headset") return backend_->Unplug(*headset_);
  if (kind == "keyboard") return backend_->Unplug(*keyboard_);
  return false;
}

bool DemoDevices::IsPlugged(std::string_view kind) const {
  // Reads the model's own flag rather than asking the backend.
  if (kind == "mouse") return mouse_->IsPlugged();
  if (kind == "pad") return pad_->IsPlugged();
  if (kind == "headset") return headset_->IsPlugged();
  if (kind == "keyboard") return keyboard_->IsPlugged();
  return false;
}

// The kind is matched first, then the region; each kind answers its own regions before falling
// back to the common ones.
std::optional<std::vector<uint8_t>> DemoDevices::Region(std::string_view kind, std::string_view region) const {
  if (kind == "mouse") {
    if (region == "settings") return mouse_->SettingsMemory();
    if (region == "keytable") return mouse_->KeyTable();
    if (region == "macros") return mouse_->MacroMemory();
    if (region == "recoil") return mouse_->RecoilMemory();
    return CommonRegion(*mouse_, region);
  }
  if (kind == "pad") {
    if (region == "settings") return SettingsBlocks(*pad_);
    // The pad has no second LED bank, so this name is refused before the common fallback.
    if (region == "leds2") return std::nullopt;
    return CommonRegion(*pad_, region);
  }
  if (kind == "headset") {
    if (region == "settings") return SettingsBlocks(*headset_);
    // The headset's LED regions come from its two register banks, not from the LED stream frame
    // that CommonRegion would return.
    if (region == "leds") return headset_->LedFrame(SimHeadset::kBankA);
    if (region == "leds2") return headset_->LedFrame(SimHeadset::kBankB);
    // Only these two common names are passed on; every other name gives nullopt.
    if (region == "info" || region == "status") return CommonRegion(*headset_, region);
    return std::nullopt;
  }
  if (kind == "keyboard") {
    if (region == "settings") return keyboard_->SettingsMemory();
    if (region == "keytable") return keyboard_->KeyTable();
    if (region == "macros") return keyboard_->MacroMemory();
    if (region == "ledpos") return keyboard_->LedPositions();
    if (region == "colours") return keyboard_->CustomColours();
    if (region == "startlight") {
      // The count is clamped to one byte: 300 start-lighting commands read as 255, and 7 read as
      // 7.
      return std::vector<uint8_t>{static_cast<uint8_t>(std::min<size_t>(keyboard_->StartLightingCount(), 255))};
    }
    // The keyboard refuses these two names before the common fallback.
    if (region == "recoil" || region == "leds2") return std::nullopt;
    return CommonRegion(*keyboard_, region);
  }
  return std::nullopt;
}

// An N below 1 is refused before the mode is looked at. requests is how many requests a counting
// fault hits, or kSimAlways when N is omitted. For "slow" and "unplug-mid", N has its own meaning
// and its own default: "slow" alone gives kDefaultSlowAnswerMs, and "unplug-mid 3" gives
// unplugAfter 3.
std::optional<SimMisbehaviour> DemoDevices::FaultOf(std::string_view mode, std::optional<int> n) {
  if (n && *n < 1) return std::nullopt;
  const int requests = n.value_or(kSimAlways);
  // "none" with a number gives nullopt so the caller can report it; without a number, a
  // value-initialised misbehaviour is returned to replace whatever fault was set.
  if (mode == "none") return n ? std::nullopt : std::optional<SimMisbehaviour>(SimMisbehaviour{});
  if (mode == "no-answer") return SimMisbehaviour{.noAnswer = requests};
  if (mode == "stale") return SimMisbehaviour{.staleAnswer = requests};
  if (mode == "status-ff") return SimMisbehaviour{.errorStatus = requests, .status = kStatusErrorFF};
  if (mode == "status-fe") return SimMisbehaviour{.errorStatus = requests, .status = kStatusErrorFE};
  if (mode == "slow") return SimMisbehaviour{.answerDelayMs = n.value_or(kDefaultSlowAnswerMs)};
  if (mode == "unplug-mid") return SimMisbehaviour{.unplugAfter = n.value_or(1)};
  if (mode == "short") return SimMisbehaviour{.wrongLength = requests};
  return std::nullopt;
}

// Returns the model as its common base for the operations every kind shares; the pointer stays
// valid as long as this object does.
SimCommandDevice* DemoDevices::DeviceOfKind(std::string_view kind) const {
  if (kind == "mouse") return mouse_.get();
  if (kind == "pad") return pad_.get();
  if (kind == "headset") return headset_.get();
  if (kind == "keyboard") return keyboard_.get();
  return nullptr;
}

// Applies regardless of whether the device is plugged.
bool DemoDevices::SetFault(std::string_view kind, const SimMisbehaviour& fault) {
  SimCommandDevice* device = DeviceOfKind(kind);
  if (!device) return false;
  device->SetMisbehaviour(fault);
  return true;
}

// Every kind but the keyboard is refused; the keyboard model itself decides about the entry and
// whether it is plugged.
bool DemoDevices::PressKey(std::string_view kind, size_t entry, bool down) {
  if (kind != "keyboard") return false;
  return down ? keyboard_->PressKey(entry) : keyboard_->ReleaseKey(entry);
}

}  // namespace vantor
