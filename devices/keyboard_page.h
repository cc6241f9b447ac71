#pragma once
// The keyboard's page: 126 keys with one LED each. It edits the keyboard's settings (report
// rate, key flags, key repeat), assigns functions to keys, colours keys one by one in the custom
// colour effect, and streams every frame of its lighting to the keyboard through the LED positions
// the keyboard reports. What goes over the wire is KeyboardController's; the page keeps the
// document, the views and the custom colour groups.

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devices/device_pages.h"
#include "devices/protocol/keyboard_controller.h"

namespace vantor {

// The text of "repeat_delay_time_label1" for a repeat delay option: the language's
// "Repeat_Delay_Time", then 250, 500, 750 or 1000 and "ms" (options outside 0-3 show option 0).
std::string RepeatDelayLabel(std::string_view caption, int option);
// The option shown for a stored index: indexes outside 0..count-1 show option 0.
int ShownKeyboardOption(int index, int count);

class CBrevinKeyboardDevice : public CDevicePage<CKeyboardProfiledata, kKeyboardPageClass> {
 public:
  // The container of the keyboard's key buttons in the layout.
  static constexpr const char* kPictureName = "keyboard_device_key_light";
  static constexpr int kReportRateCount = 4;
  static constexpr int kRepeatDelayCount = 4;

  ~CBrevinKeyboardDevice() override { StopThreads(); }
  std::optional<LightForm> GetLightForm() const override;
  // The keyboard shows what it is sent: every effect is streamed.
  bool StreamsEffect(int effect) const override {
    (void)effect;
    return true;
  }
  // As every page; entering the custom colour effect loads the stored group into the LEDs.
  bool ApplyLightState() override;
  // The lighting tab enables page key 110 (the Fn key, which takes no function), the key tab
  // disables it.
  void SetFunctionSwitch(int state) override;

  // --- Device forms. ---
  void OnDeviceReady() override;
  void OnDeviceChanged() override;
  int WriteSettings(int profileIndex, int firstByte, int a, int b, int c) override;
  int WriteKeyTable(int profileIndex, const std::vector<KeyAssignment>& keys) override;
  int WriteKeys(int profileIndex) override;
  int WriteMacros() override;
  void RepairMacroKeys() override;
  // The frame through map B (on the light thread).
  bool PushLightFrame(std::span<const LedColor> frame) override;

  // --- Profile. ---
  bool LoadProfile() override;
  void ReloadProfile() override;
  // The defaults, then the key table and the settings block to the keyboard.
  void ResetToDefaults() override;
  void RefreshView() override;
  void RefreshLanguageTexts() override;
  std::vector<KeyAssignment> GetKeyAssignments() override { return keys_; }
  void StoreKeyAssignment(int keyIndex, const KeyAssignment& assignment) override;

  void OnPanelNotify(const PanelNotify& notify) override;

  // --- Custom colours (effect 8). ---
  // Group g is the one chosen: the drop-down shows it and the document keeps it.
  void SelectCustomGroup(int group) override;
  // The document's chosen group becomes the LEDs' colours.
  void LoadCustomGroup() override;
  // Every LED takes the setting's colour (on) or black; the chosen group keeps them. Nothing is
  // sent: the group reaches the keyboard with the next key coloured.
  void FillCustomColors(bool on) override;
  // LED i takes the setting's colour; the group chosen in the panel goes to the keyboard and into
  // the profile. Only in effect 8; with no group chosen only the picture changes.
  void SetCustomKeyColor(int index);
  // The same for several keys at once (a rubber-band selection): one write for all of them.
  void SetCustomKeyColors(std::span<const int> indexes);

  // A key of the keyboard went down (1) or up (2); entry is its key table entry. Any thread.
  void OnKeyEvent(int entry, int state);

  // --- Views (set without notification). ---
  void SelectKeyboardReportRate(int n);
  void SelectRepeatDelay(int n);
  void ResetRepeatTestField();
  const KeyboardSystemSettings& GetKeyboardSystemSettings() const { return system_; }
  // The page's values and the document's.
  void SetKeyboardSystemSettings(const KeyboardSystemSettings& settings);

  // The sequencer over the primary channel (its tables survive between calls).
  KeyboardController& Controller();

 protected:
  void BindDeviceLayout() override;
  void OnDeviceUsage(uint16_t usage) override;
  unsigned ReReadDelayMs() const override { return 100; }
  // The keyboard is told to start its lighting again.
  void OnStreamingResumed() override;

 private:
  void StartFreshDocument();
  // The document taken into the page: key list, system settings, lighting.
  void TakeDocument();
  void RefreshKeyInfoList();
  void ShowSystemSettings();
  void OnKeyboardNotify(KeyboardAction action, int n, ui::TNotifyUI& msg);
  void OnReportRateChosen(int n, ui::TNotifyUI& msg);
  // The document takes the page's values; the file follows; send: the keyboard gets the block.
  void StoreSystemSettings(const KeyboardSystemSettings& settings, bool send);
  // The custom colours as the document's records, each with its LED's brightness byte.
  std::vector<CustomLightColor> CustomColoursAsRecords() const;
  // LED i takes custom colour i on the picture, and the animation takes them all for effect 8.
  void ShowCustomColours();
  std::vector<Rgb>& CustomColours();
  int SelectedCustomGroup() const;

  std::unique_ptr<KeyboardController> controller_;
  const ReportChannel* controllerChannel_ = nullptr;
  // The controller as the light and sync threads see it: made on the UI thread before either
  // needs it, and replaced only with the backend, while both threads are stopped.
  std::atomic<KeyboardController*> threadController_{nullptr};
  std::vector<KeyAssignment> keys_;
  KeyboardSystemSettings system_;
  // The effect last applied, to see the custom colour effect being entered.
  int appliedEffect_ = -1;
  // The colours effect 8 shows, one per LED (UI thread; the animation has its own copy).
  std::vector<Rgb> customColours_;
};

}  // namespace vantor
