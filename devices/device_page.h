#pragma once
// A device page: the part of the main window that shows and configures one device. The base
// holds what every kind shares: identity and configuration from the main window, the two report
// channels, the device picture's key and light controls, the LED frame, the key index maps, the
// profile's file names, worker threads, and the life cycle that the selector item's timers drive
// (opened -> ready -> in use -> closed, and opened again on the next arrival; pages are never
// rebuilt). The kinds derive from it and add their document, settings and protocol.

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/message_loop.h"
#include "base/thread_slot.h"
#include "base/wake_signal.h"
#include "devices/lighting/led_color.h"
#include "devices/lighting/light_engine.h"
#include "devices/panel_notify.h"
#include "devices/protocol/event_listener.h"
#include "profiles/model/light_library.h"
#include "profiles/model/profile_document.h"
#include "profiles/model/profile_records.h"
#include "transport/device_identity.h"
#include "transport/hid_backend.h"
#include "transport/report_channel.h"
#include "ui/ui_container.h"

namespace vantor {

class CDeviceKeyButtonUI;
class CDeviceProfileUI;
class CKeySetControlUI;
class CLightControlUI;
class CMacroControlUI;
class CSelectPanelUI;
class CDeviceOptionUI;
class CMpDevicePowerUI;

// The selector item's timers that carry a page's periodic work.
inline constexpr uintptr_t kTimerLightFrame = 1000;
inline constexpr uintptr_t kTimerDeviceReady = 1001;
inline constexpr uintptr_t kTimerDeviceChanged = 1002;
inline constexpr uintptr_t kTimer1003 = 1003;
inline constexpr uintptr_t kTimer1004 = 1004;
inline constexpr uintptr_t kTimerStatusPoll = 1005;
inline constexpr unsigned kDeviceReadyDelayMs = 500;
// Frames reach the device (and the picture) at this pace, each one the newest the light
// thread has computed.
inline constexpr int64_t kLightFramePeriodMs = 50;
inline constexpr unsigned kStatusPollPeriodMs = 5000;
// The pause after an LED frame the device did not take.
inline constexpr int64_t kFailedFramePauseMs = 200;
// The stream buffer holds one RGB triple per LED of the largest kind (the keyboard's 126).
inline constexpr size_t kMaxStreamLeds = kMaxLeds;
// The consumer-control usage with which a device says its active profile changed.
inline constexpr uint16_t kUsageProfileChanged = 0x0401;

// The three light words of a profile's lighting (see LightSetting).
struct LightState {
  uint32_t word0 = 0;  // effect | brightness << 8 | speed << 16 | direction << 24
  uint32_t word1 = 0;  // multi-colour flag | red << 8 | green << 16 | blue << 24
  uint32_t word2 = 0;  // reserved bytes, ZZCCLedMode << 24
  int Effect() const { return static_cast<int>(word0 & 0xFF); }
  LightInputs Inputs() const { return LightInputs::FromWords(word0, word1, word2); }
};

class CBrevinUSBDevice : public ui::CHorizontalLayoutUI {
 public:
  CBrevinUSBDevice();
  ~CBrevinUSBDevice() override;

  const char* GetClass() const override;
  void* GetInterface(const char* name) override;

  // --- Set by the main window when it creates the page, in this order. ---
  void SetLayoutPath(std::string path) { layoutPath_ = std::move(path); }
  const std::string& GetLayoutPath() const { return layoutPath_; }
  void SetMainWindow(WindowHandle window) { mainWindow_ = window; }
  WindowHandle GetMainWindow() const { return mainWindow_; }
  // A message box over the main window at the page's DPI (text a text id when textIsId); the
  // button the user chose.
  unsigned ShowMessageOver(const char* text, bool textIsId, int buttons) const;
  void SetKeyControlCount(int count);
  int GetKeyControlCount() const { return static_cast<int>(keyControls_.size()); }
  void SetLedCount(int count);
  int GetLedCount() const { return ledCount_; }
  void SetStatusFlag(bool on) { statusFlag_ = on; }
  bool GetStatusFlag() const { return statusFlag_; }
  void SetLogoLedIndex(int index) { logoLedIndex_ = index; }
  int GetLogoLedIndex() const { return logoLedIndex_; }
  void SetProfileId(std::string id) { profileId_ = std::move(id); }
  const std::string& GetProfileId() const { return profileId_; }
  void SetTypeName(std::string name) { typeName_ = std::move(name); }
  const std::string& GetTypeName() const { return typeName_; }
  // Shows the item's power display exactly when the device reports battery status.
  void SetPowerItem(CMpDevicePowerUI* item);
  CMpDevicePowerUI* GetPowerItem() const { return powerItem_; }
  void SetDeviceIdentity(const DeviceIdentity& identity);
  const DeviceIdentity& GetDeviceIdentity() const { return identity_; }
  int GetDeviceType() const { return deviceType_; }
  int GetSubType() const { return subType_; }
  virtual void SetLightTableIndex(int index);
  int GetLightTableIndex() const { return lightTableIndex_; }
  void SetLightLibraryName(std::string name) { lightLibraryName_ = std::move(name); }
  const std::string& GetLightLibraryName() const { return lightLibraryName_; }
  // Binds the device picture: the select panel, key controls ("key_" + n) and light controls
  // (user data "light_" + n).
  virtual void BindLayout();
  void SetSelectorItem(CDeviceOptionUI* item) { selectorItem_ = item; }
  CDeviceOptionUI* GetSelectorItem() const { return selectorItem_; }
  // The device backend the channels open their interfaces on (real or simulated).
  void SetBackend(std::shared_ptr<HidBackend> backend);
  // The control the LED frame timer redraws (the device picture).
  virtual ui::CControlUI* GetPreviewControl() const;

  // --- Channels. ---
  ReportChannel& PrimaryChannel() { return *primary_; }
  const ReportChannel& PrimaryChannel() const { return *primary_; }
  bool IsChannelOpen() const { return primary_ && primary_->IsOpened(); }
  // The consumer-control interface: the sync thread reads it and arms a re-read (timer 1002)
  // when the device says its settings changed. Opening again replaces a channel still open.
  virtual void OpenEventChannel(const std::string& path);
  virtual void CloseEventChannel();
  bool IsEventChannelOpen() const { return events_ && events_->IsOpen(); }

  // Stops the page's worker threads (light thread, sync thread), waiting for each. The window
  // does this before its control tree goes, and every kind's destructor does it first, so that
  // no thread calls into a page that is being destroyed.
  void StopThreads();

  // --- Life cycle: the selector item passes its timers 1000-1005 here. ---
  void OnItemTimer(uintptr_t id);
  // The device was closed (removal): the light thread idles and no timer is re-armed.
  virtual void OnDeviceClosed() {}

  // --- Device forms; the base does nothing (kinds override). ---
  virtual void OnDeviceReady() {}
  virtual void OnDeviceChanged() {}
  virtual void OnTimer1003() {}
  virtual void OnTimer1004() {}
  virtual void PollStatus() {}
  virtual bool LoadProfile() { return false; }
  virtual void RefreshView() {}
  virtual void RepairMacroKeys() {}
  virtual void ReloadProfile() {}
  virtual int WriteKeyTable(int profileIndex, const std::vector<KeyAssignment>& keys) {
    (void)profileIndex;
    (void)keys;
    return 0;
  }
  virtual int WriteKeys(int profileIndex) {
    (void)profileIndex;
    return 0;
  }
  virtual int WriteMacros() { return 0; }
  virtual int WriteSettings(int profileIndex, int firstByte, int a, int b, int c);
  // The document's file paths follow the profile identifier and the light library name.
  virtual void UpdateProfilePaths() {}
  virtual std::string GetProfileFile() const { return ""; }
  virtual void SaveProfile() {}
  virtual void LoadNameLists();
  // Records key k as the one the key assignment panel edits, shows the panel and the key's
  // function.
  virtual void SelectKey(int keyIndex);
  int GetSelectedKey() const { return selectedKey_; }
  // Hides the key assignment panel and forgets the chosen key, so that what the panel still
  // shows can no longer be stored for it (after the key list was replaced underneath).
  void HideKeyPanel();
  // Texts that depend on the language (lists, tool tips) are built again.
  virtual void RefreshLanguageTexts() {}
  // The active page's function tab (1 lighting ... 8) chooses the visible panel.
  virtual void SetFunctionSwitch(int state);
  int GetFunctionSwitch() const { return functionSwitch_; }
  // Reset to defaults: the kind's default document replaces the profile (confirmed by the user).
  virtual void ResetToDefaults() { ReloadProfile(); }
  // An action of one of the page's panels, routed by the main window; the page hands it to the
  // panel. Actions of panels a kind does not have are ignored.
  virtual void OnPanelNotify(const PanelNotify& notify);
  // A captured input event for the page's key assignment panel or macro editor.
  virtual void OnHookMessage(uint32_t message, WParam wParam, LParam lParam);
  // An item of the macro editor's row menu was chosen.
  virtual void OnMacroMenuCommand(const std::string& name);
  // The macro editor's recording ends as its stop button ends it (the device went away).
  virtual void StopMacroRecording();
  // The profile chosen in the profile list a moment ago becomes the active one.
  virtual void SwitchToSelectedProfile();

  // --- Profile panel. ---
  // The page's profile panel, found while binding; null when the layout has none.
  CDeviceProfileUI* GetProfilePanel() const { return profilePanel_; }
  // Gives the panel the device type and the kind's folders, lets it read (or make) the profile
  // list, and takes the selected profile as the page's. Binding does this once.
  void InitProfilePanel();

  // --- Macro editor. ---
  // The page's macro editor, found while binding; null when the layout has none. Binding gives
  // it the user data folder, lets it read the library and hands the names to the key panel.
  CMacroControlUI* GetMacroPanel() const { return macroPanel_; }

  // --- Lighting panel. ---
  // The page's lighting panel, found while binding; null when the layout has none.
  CLightControlUI* GetLightPanel() const { return lightPanel_; }
  // Shows the light state in the panel, with the mode list as the name lists now have it.
  void ShowLightPanel();

  // --- Key assignment panel. ---
  // The page's key assignment panel, found while binding; null when the layout has none.
  CKeySetControlUI* GetKeyPanel() const { return keyPanel_; }
  // The page's key list (the profile's "KeyList"); kinds without keys give an empty list.
  virtual std::vector<KeyAssignment> GetKeyAssignments() { return {}; }
  // Entry keyIndex of the key list becomes assignment: the document takes the list and the
  // key texts follow. Out-of-range indexes change nothing.
  virtual void StoreKeyAssignment(int keyIndex, const KeyAssignment& assignment) {
    (void)keyIndex;
    (void)assignment;
  }

  // --- LED frame. ---
  // Storing a colour marks the frame as computed: until then the frame holds no colours of any
  // effect, and it is neither shown nor sent (the device keeps its own lighting).
  virtual void SetLedColor(int index, LedColor color);
  virtual LedColor GetLedColor(int index) const;
  // Sends a frame to the device (on the light thread): each colour scaled by its brightness,
  // with command 0x12. False when the device did not take it. Kinds with other reports override.
  virtual bool PushLightFrame(std::span<const LedColor> frame);
  // Shows the LED colours on the light controls and repaints the picture when one changed
  // (UI thread; the light thread asks for it when a new frame is there).
  void ShowLightFrame();
  // How the kind animates its LEDs; none until a kind says so.
  virtual std::optional<LightForm> GetLightForm() const { return std::nullopt; }
  // Whether the device is sent the frames of an effect; most kinds light effects 0 and 3
  // themselves (IsStreamedEffect).
  virtual bool StreamsEffect(int effect) const { return IsStreamedEffect(effect); }
  // The page takes state as its light state, and the animation with it: new inputs, the LED
  // effect list and the effect sequence; the light thread looks at them at once.
  void ApplyToAnimation(const LightState& state, std::vector<LedEffect> ledEffects, std::vector<CustomEffectStep> sequence);
  // Whether the device picture can be seen: the window is shown and the page is the selected
  // one (the main window keeps it). Frames nobody sees are not computed.
  void SetPictureShown(bool shown);
  bool IsPictureShown() const { return pictureShown_.load(std::memory_order_relaxed); }
  // The renderers read the light state afresh: a new state reaches the animation at once,
  // without restarting it (ApplyLightState does that).
  virtual void SetLightState(const LightState& state);
  // The light state takes effect on the page: the preview restarts from it, and the LED effect
  // list and the custom effect are read again. True when the page has lighting.
  virtual bool ApplyLightState() { return false; }
  // The page leaves a common effect that the main window drove on all devices; its own
  // animation goes on.
  void ClearSynchronisedLighting();
  // The main window drives the page's lighting with one common effect: the page's own animation
  // pauses and its frames carry the colour the synchroniser gives (ShowCommonColour).
  void SetSynchronisedLighting();
  bool IsSynchronisedLighting() const { return primary_ && primary_->SynchronisedLighting(); }
  // Every LED takes colour, and the light thread shows and sends the frame at once (any thread;
  // the synchroniser's).
  void ShowCommonColour(LedColor colour);
  // The keyboard's custom colour groups; kinds without them do nothing.
  virtual void SelectCustomGroup(int group) { (void)group; }
  virtual void LoadCustomGroup() {}
  virtual void FillCustomColors(bool on) { (void)on; }
  const LightState& GetLightState() const { return lightState_; }
  // Frames may (again) go to the device: the lighting was switched on or the system resumed.
  void SetStreamingAllowed(bool allowed);
  bool IsStreamingAllowed() const { return streamingAllowed_.load(std::memory_order_relaxed); }
  bool IsFrameComputed() const { return frameComputed_.load(std::memory_order_relaxed); }
  void SetPictureRefreshAllowed(bool allowed);
  bool IsPictureRefreshAllowed() const { return pictureRefreshAllowed_.load(std::memory_order_relaxed); }
  // The lighting panel learns whether all connected devices can share one effect.
  virtual void SetSyncOffered(bool offered);
  bool IsSyncOffered() const { return syncOffered_; }

  // --- Files. ---
  // Profile file (identifier + ".Json") and light library (name + ".config") in the user data
  // folder, and the kind's default document in the default data folder.
  std::string ProfileFilePath() const;
  std::string LightLibraryPath() const;
  std::string DefaultDocumentPath() const;
  std::string UserDataFolder() const;

  // --- Picture. ---
  CSelectPanelUI* GetSelectPanel() const { return selectPanel_; }
  CDeviceKeyButtonUI* GetKeyControl(int index) const;
  CDeviceKeyButtonUI* GetLightControl(int index) const;
  const std::vector<std::string>& MacroNames() const { return macroNames_; }
  const LightNameLists& LightNames() const { return lightNames_; }

  // Key index maps: A page key -> device key table entry, B page key -> LED, C auxiliary.
  std::map<int, int>& KeyMapA() { return keyMapA_; }
  std::map<int, int>& KeyMapB() { return keyMapB_; }
  void SetAuxKeyMap(std::map<int, int> map) { keyMapC_ = std::move(map); }
  const std::map<int, int>& AuxKeyMap() const { return keyMapC_; }

 protected:
  // What the sync thread does with a usage the device sent (on the sync thread).
  virtual void OnDeviceUsage(uint16_t usage);
  // Parses the page's macro library on a worker, so that the first profile switch, which sends
  // every macro to the device, does not parse a large library on the UI thread.
  void PrefetchMacros();
  // Streaming was allowed again after it had been stopped (UI thread).
  virtual void OnStreamingResumed() {}
  // One row of the key information list: the key's name and what it does now, and the tool tip
  // of its picture key.
  struct KeyInfoRow {
    std::string name;
    std::string function;
    std::string toolTip;
  };
  // Fills "device_setkeyinfo_list" with one row per entry (rows are made once and reused) and
  // gives each picture key its tool tip.
  void ShowKeyInfoList(std::span<const KeyInfoRow> rows);
  // The page's animation; null until the kind has a light form and the page first applied it.
  LightAnimator* Animator() const { return animator_.get(); }
  // How long after the device's change notice the page reads it again.
  virtual unsigned ReReadDelayMs() const { return 500; }
  // Takes panel as the device picture: its key ("key_" + n) and light (user data "light_" + n)
  // controls. Kinds whose picture is not a direct child of the page call it themselves.
  void BindPicture(CSelectPanelUI* panel);
  // The picture is the select panel of that name wherever the layout puts it, unless it is the
  // one already bound.
  void BindPictureNamed(std::string_view name);
  // (Re)starts the light thread; the old one is stopped first.
  void StartLightThread();
  // The page's own controls by name (below the page, not the whole window).
  ui::CControlUI* FindPageControl(const char* name) const;
  ui::CTabLayoutUI* FindTabLayout(const char* name) const;
  // Arms a timer of the selector item (any thread).
  void ArmTimer(uintptr_t id, unsigned ms);
  void KillItemTimer(uintptr_t id);
  // The light thread looks at the page's lighting again (any thread).
  void WakeLightThread() { lightWake_.Wake(); }
  // The animation plays the effect and speed the device reports, with the light state's colour,
  // brightness, direction and multi-colour flag, until the next ApplyToAnimation. The light state
  // (what the profile and the panel hold) is not changed.
  void FollowDeviceEffect(uint8_t effect, uint8_t speed);

  std::shared_ptr<HidBackend> backend_;
  std::unique_ptr<ReportChannel> primary_;
  std::unique_ptr<EventListener> events_;
  Clock* clock_ = &SystemClock();

 private:
  void EnsureAnimator();
  void LightThreadBody(std::stop_token stop);
  // One frame of the light thread: the passes owed up to nowMs, the picture asked to repaint
  // when seen and changed, the frame sent when streamed. False when the device refused it.
  bool RunLightFrame(int64_t nowMs, bool streamed, bool seen, bool& changed);
  // The page's own animation while someone sees or takes its frames: the frame when one is due.
  // Returns when the next one is due (kForever when a still picture needs no more).
  int64_t RunOwnFrames(bool streamed, bool seen, bool& running, int64_t& nextFrameMs, int& stillFrames);
  // A frame of the common colours the synchroniser left in the LED entries; last: the frame
  // shown before (updated).
  void RunCommonFrame(bool streamed, bool seen, std::optional<std::array<LedColor, kMaxLeds>>& last);
  bool IsPictureSeen() const;
  bool IsFrameStreamed() const;

  std::string layoutPath_;
  WindowHandle mainWindow_ = kNoWindow;
  bool statusFlag_ = false;
  int logoLedIndex_ = -1;
  std::string profileId_;
  std::string typeName_;
  CMpDevicePowerUI* powerItem_ = nullptr;
  CDeviceOptionUI* selectorItem_ = nullptr;
  DeviceIdentity identity_;
  int deviceType_ = 0;
  int subType_ = 0;
  int lightTableIndex_ = 0;
  std::string lightLibraryName_;

  CSelectPanelUI* selectPanel_ = nullptr;
  CDeviceProfileUI* profilePanel_ = nullptr;
  CKeySetControlUI* keyPanel_ = nullptr;
  CLightControlUI* lightPanel_ = nullptr;
  CMacroControlUI* macroPanel_ = nullptr;
  std::vector<LightModeEntry> shownModes_;
  std::vector<CDeviceKeyButtonUI*> keyControls_;
  std::vector<CDeviceKeyButtonUI*> lightControls_;

  int ledCount_ = 0;
  std::unique_ptr<std::atomic<uint32_t>[]> ledColors_;
  LightState lightState_;
  std::atomic<bool> streamingAllowed_{true};
  std::atomic<bool> frameComputed_{false};
  std::atomic<bool> pictureRefreshAllowed_{true};
  std::atomic<bool> pictureShown_{false};
  // A repaint asked of the UI thread and not yet done.
  std::atomic<bool> paintPending_{false};
  // The synchroniser left a frame of common colours that the light thread has not sent yet.
  std::atomic<bool> commonFramePending_{false};
  bool syncOffered_ = false;
  // Made once, on the UI thread, before the light thread first runs; lives as long as the page.
  std::unique_ptr<LightAnimator> animator_;
  WakeSignal lightWake_;

  std::map<int, int> keyMapA_;
  std::map<int, int> keyMapB_;
  std::map<int, int> keyMapC_;

  int functionSwitch_ = 1;
  int selectedKey_ = -1;
  std::vector<std::string> macroNames_;
  LightNameLists lightNames_;

  ThreadSlot lightThread_;
  ThreadSlot macroPrefetch_;
};

}  // namespace vantor
