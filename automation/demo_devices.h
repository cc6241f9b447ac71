#pragma once
// The devices of --demo: the virtual mouse ("mouse0"), mouse pad ("pad0"), headset ("headset0")
// and keyboard ("keyboard0") of MakeDemoBackend(), which a tester or a script can unplug and
// plug again by kind ("mouse", "pad", "headset", "keyboard") and whose memory it can read by
// region. The models live as long as this object, so a device unplugged and plugged again is the
// same device with the same memory, as a mouse pulled out and put back.
//
// Regions (bytes, as the device holds them):
//   settings  mouse: the settings memory, 5 profile blocks of 128 bytes, byte 0 the active
//             profile (offset = the device address). pad, headset: the 5 blocks of 21 bytes one
//             after the other (offset = profile x 21 + byte), byte 0 the active profile.
//             keyboard: the 5 blocks of 25 bytes (offset = profile x 25 + byte, the device
//             address), byte 0 the active profile.
//   info      the 34-byte information block
//   keytable  mouse, keyboard: 3 bytes per entry, entries as information block byte 5
//   macros    mouse, keyboard: 128 bytes per unit of information block byte 6
//   recoil    mouse: the recoil memory
//   leds      the LED frame as the LED stream last left it, 3 bytes per LED (keyboard: per LED
//             stream position); headset: as its LED registers of bank 0x22 light them, 3 bytes
//             for each of its 13 LEDs
//   leds2     headset: the same for bank 0x44
//   status    the 6-byte status record
//   ledpos    keyboard: the LED stream position of each key-table entry, one byte per entry
//   colours   keyboard: the custom colour memory, 5 groups (offset = group x 3 x entries +
//             LED stream position x 3 + colour)
//   startlight keyboard: 1 byte, how many start-lighting commands arrived (255 and more: 255)

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "sim/sim_backend.h"
#include "sim/sim_command_device.h"

namespace vantor {

class SimMouse;
class SimMousePad;
class SimHeadset;
class SimKeyboard;

class DemoDevices {
 public:
  static constexpr std::array<std::string_view, 4> kKinds = {"mouse", "pad", "headset", "keyboard"};
  static constexpr std::array<std::string_view, 11> kRegions = {
      "settings", "info", "keytable", "macros", "recoil", "leds", "leds2", "status", "ledpos", "colours", "startlight"};
  static bool IsKind(std::string_view kind);
  static bool IsRegion(std::string_view region);

  // Every device plugged.
  DemoDevices();
  ~DemoDevices();
  DemoDevices(const DemoDevices&) = delete;
  DemoDevices& operator=(const DemoDevices&) = delete;

  // The backend to hand to the device watcher.
  const std::shared_ptr<SimHidBackend>& Backend() const { return backend_; }
  const std::shared_ptr<SimMouse>& Mouse() const { return mouse_; }
  const std::shared_ptr<SimMousePad>& Pad() const { return pad_; }
  const std::shared_ptr<SimHeadset>& Headset() const { return headset_; }
  const std::shared_ptr<SimKeyboard>& Keyboard() const { return keyboard_; }

  // False for an unknown kind, or when the device already is plugged (Plug) or is not (Unplug).
  // Any thread, as the backend's own Plug and Unplug.
  bool Plug(std::string_view kind);
  bool Unplug(std::string_view kind);
  bool IsPlugged(std::string_view kind) const;

  // A copy of the region's bytes, plugged or not; nullopt for an unknown kind or region, or a
  // region the kind does not have (the pad has no key table, macro or recoil memory; the headset
  // has no LED stream, its LED regions are "leds" and "leds2"; only the keyboard has "ledpos",
  // "colours" and "startlight").
  std::optional<std::vector<uint8_t>> Region(std::string_view kind, std::string_view region) const;

  // The faults a device can be told to show (script line `sim-fault KIND MODE [N]`). N is how
  // many of the next requests the fault hits (every one when omitted); for "slow" it is how many
  // milliseconds every answer comes late (default 700: slow, yet within the program's wait
  // of a second); for "unplug-mid" the request during which the device pulls itself out (default 1,
  // the next). "short" answers with 12-byte reports. "none" ends any fault.
  static constexpr std::array<std::string_view, 8> kFaultModes = {
      "none", "no-answer", "stale", "status-ff", "status-fe", "slow", "unplug-mid", "short"};
  static constexpr int kDefaultSlowAnswerMs = 700;
  // The misbehaviour of a mode; nullopt for an unknown mode or an N below 1.
  static std::optional<SimMisbehaviour> FaultOf(std::string_view mode, std::optional<int> n);
  // Replaces the device's misbehaviour, plugged or not. False for an unknown kind.
  bool SetFault(std::string_view kind, const SimMisbehaviour& fault);

  // The key of key-table entry `entry` of a simulated device goes down or up (only the keyboard
  // has keys that report). False for another kind, an entry the key table does not have, or a
  // device that is not plugged.
  bool PressKey(std::string_view kind, size_t entry, bool down);

 private:
  std::shared_ptr<SimHidBackend> backend_;
  std::shared_ptr<SimMouse> mouse_;
  std::shared_ptr<SimMousePad> pad_;
  std::shared_ptr<SimHeadset> headset_;
  std::shared_ptr<SimKeyboard> keyboard_;

  SimCommandDevice* DeviceOfKind(std::string_view kind) const;
};

}  // namespace vantor
