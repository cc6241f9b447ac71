#pragma once
// The main window: the device selector (one item per device kind, shown while its device is
// linked), one page per kind created once at start, the notice shown while nothing is linked,
// the title bar, the tray icon, its timers, and the dispatcher that routes every window message
// and every control notification of the program.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/device_option.h"
#include "app/language.h"
#include "app/light_synchroniser.h"
#include "app/notify_routes.h"
#include "base/thread_slot.h"
#include "devices/device_page.h"
#include "macros/device_hook.h"
#include "platform/file_chooser.h"
#include "platform/settings_store.h"
#include "platform/tray_icon.h"
#include "transport/device_identity.h"
#include "transport/hid_backend.h"
#include "ui/ui_window.h"
#include "windows/model/skin_change.h"
#include "windows/model/skin_settings.h"

namespace vantor {

// What the main window needs from outside: where devices come from and the desktop services.
struct MainWindowServices {
  std::shared_ptr<HidBackend> backend;
  SettingsStore settings;
  Clock* clock = &SystemClock();
  // Supported device nodes present but not openable by this user (for the notice).
  std::function<std::vector<std::string>()> inaccessibleDevices;
  // The tray host's bus (empty: the session bus); no tray when createTray is false.
  bool createTray = true;
  std::string trayBusAddress;
  // The global input capture, made when the hooks are first installed.
  std::function<std::shared_ptr<InputCaptureBackend>()> makeInputCapture;
  // The file chooser; null: the system's.
  std::shared_ptr<FileChooser> fileChooser;
  // Runs the desktop's mouse or keyboard settings (argv); empty: the first one found.
  std::function<void(const std::vector<std::string>&)> runProgram;
};

// The main window's worker slots.
inline constexpr size_t kMainWindowSlotCount = 20;
inline constexpr size_t kDeviceWatcherSlot = 0;
inline constexpr size_t kLightSynchroniserSlot = 8;
inline constexpr size_t kDesktopSettingsSlot = 9;

// Main window timers.
inline constexpr uintptr_t kTimerDisplayScale = 1011;
inline constexpr uintptr_t kTimerTrayMenu = 1032;
inline constexpr uintptr_t kTimerProfileSwitch = 1055;
// Ending the session waits for a message box's loop to return.
inline constexpr uintptr_t kTimerEndSession = 1060;

// The 1024-byte answer to the service tool: 256 little-endian words describing the kinds table.
std::array<uint8_t, 1024> BuildWorkToolBlock();
// 144 DPI on a monitor larger than 1500 x 960, else 96.
int DisplayDpiForMonitor(int width, int height);
// The file filters of the import and export dialogs.
enum class FileKind { Profile, Macro, Recoil, Picture };
FileFilter FileFilterFor(FileKind kind);
// The filters of a kind's dialog, in the order the dialog offers them.
std::vector<FileFilter> FileFiltersFor(FileKind kind);

class CMainWnd : public ui::WindowImplBase, public SkinChangedReceiver {
 public:
  explicit CMainWnd(MainWindowServices services);
  ~CMainWnd() override;

  // --- Device selector and pages. ---
  CBrevinUSBDevice* ActivePage();
  void ShowDeviceItem(int index, bool visible, bool select);
  void OnDeviceArrived(size_t entry);
  void OnDeviceRemoved(size_t entry);
  void RefreshNoDeviceNotice();
  std::vector<DeviceIdentity>& DeviceEntries() { return deviceEntries_; }
  const std::vector<CBrevinUSBDevice*>& Pages() const { return pages_; }
  CDeviceOptionUI* SelectorItem(int index);
  int SelectorItemCount();
  int SelectedIndex() const { return selectedIndex_; }
  void SelectPrevious();
  void SelectNext();

  // --- Window-wide state. ---
  void ApplyDisplayScale();
  void ApplyLanguage(int index);
  LanguageController& Language() { return language_; }
  int LightStatus() const { return lightStatus_; }
  void ToggleLightSwitch();
  void ApplyLightStatus();
  void OnTrayClick();
  void ShowTrayMenu();
  void CloseAuxiliaryWindows();
  // The auxiliary windows: at most one of each. The settings and about windows are modal and
  // these return when they have closed; the skin frame stays open beside the window.
  void OpenSettings(bool centred);
  void OpenAbout();
  void ToggleSkinFrame();
  ui::WindowHandle SettingsWindow() const { return settingsWnd_; }
  ui::WindowHandle AboutWindow() const { return aboutWnd_; }
  // A background chosen in the skin frame: a colour, or an image scaled evenly to the window.
  void Receive(SkinChangedParam param) override;
  // The background kept in "main.ini" from an earlier run, when there is one to show.
  void RestoreKeptBackground();
  TrayIcon* Tray() { return tray_.get(); }
  bool IsInitialised() const { return initialised_; }
  // Import and export dialogs: the chosen path, or nothing when cancelled.
  std::optional<std::string> ChooseFileToOpen(FileKind kind);
  std::optional<std::string> ChooseFileToSave(FileKind kind, const std::string& suggestedName);
  // --- Recording a macro: the page's macro editor asks. ---
  // Installs the hooks in a recording mode (hook_mode 4, 8, 16 or 32) for this window and
  // disables the device selector and page's profile and key panels, so that nothing else changes
  // while a macro is being recorded. False, after telling the user why, when the hooks cannot be
  // installed; then nothing is disabled.
  bool StartMacroCapture(CBrevinUSBDevice& page, uint32_t mode);
  // Removes the hooks and enables what StartMacroCapture disabled.
  void StopMacroCapture();
  // The page whose editor records; null when none does.
  CBrevinUSBDevice* MacroCapturePage() const { return macroCapturePage_; }
  // Starts the device watcher (done at "windowinit"; tests may start it themselves).
  void StartWorkers();
  void StopWorkers();
  // Closes the window for good: the program ends (the tray's "exit").
  void Exit();
  // The session ends or the program is asked to end (WM_ENDSESSION; SIGTERM and SIGINT come this
  // way): as Exit, once a message box that waits for an answer has been cancelled and its loop
  // has returned. Asking again while it ends does nothing.
  void EndSession();

  // The notification dispatcher (public so that automation can drive it as the controls do).
  void Notify(ui::TNotifyUI& msg) override;
  ui::CControlUI* CreateControl(const char* pstrClass) override;

 protected:
  ui::CDuiString GetSkinFile() override { return "XML_MAIN"; }
  const char* GetWindowClassName() const override { return "MainWnd"; }
  void InitWindow() override;
  ui::LResult HandleCustomMessage(uint32_t uMsg, ui::WParam wParam, ui::LParam lParam, bool& bHandled) override;
  ui::LResult OnDestroy(uint32_t uMsg, ui::WParam wParam, ui::LParam lParam, bool& bHandled) override;

 private:
  void OnWindowInit();
  void CreatePages();
  void CreatePage(const DeviceIdentity& entry);
  void OnTimer(uintptr_t id);
  // What a control of the main window's own asks for; index: the route's number.
  void OnMainAction(MainAction action, int index);
  void OnSelectorSelectionChanged();
  // Tells each page whether its picture can be seen (window shown, page selected).
  void UpdatePicturesShown();
  void ShowPowerItemOf(CDeviceOptionUI* item);
  void RestoreAndRaise();
  void SetPagesHover(bool hover);
  void SendWorkToolAnswer();
  void OpenDesktopSettings(int which);
  void OnHookControl(ui::WParam wParam);
  CDeviceHook& Hook();
  // The selector and the recording page's profile and key panels take input or not.
  void SetCaptureLock(bool locked);
  bool IsHookMessage(uint32_t message) const;
  CBrevinUSBDevice* FindPageForEntry(const DeviceIdentity& entry, bool exactIdentity);
  int ItemIndexOfPage(CBrevinUSBDevice* page);
  CBrevinUSBDevice* PageOwning(ui::CControlUI* control);
  bool SwitchPairedMouse(size_t entry);

  MainWindowServices services_;
  LanguageController language_;
  std::vector<DeviceIdentity> deviceEntries_;
  std::vector<CBrevinUSBDevice*> pages_;  // one per row of the kinds table, in its order
  std::vector<CMpDevicePowerUI*> powerItems_;
  int selectedIndex_ = -1;
  int selectedKind_ = 0;
  int selectedSubKind_ = 0;

  std::array<ui::CControlUI*, 9> titleButtons_{};
  std::unique_ptr<TrayIcon> tray_;
  std::unique_ptr<CDeviceHook> hook_;
  CBrevinUSBDevice* macroCapturePage_ = nullptr;
  std::shared_ptr<FileChooser> chooser_;
  ThreadSlotTable<kMainWindowSlotCount> threads_;
  std::string backgroundPicture_ = kDefaultBackground;  // the background's picture, empty for a colour
  std::unique_ptr<class DeviceWatcher> watcher_;
  std::unique_ptr<LightSynchroniser> synchroniser_;
  int lightStatus_ = 1;
  bool active_ = false;
  bool hover_ = false;
  bool displayChanged_ = false;
  int displayDpi_ = 96;
  bool resumed_ = true;
  bool selectorEnabled_ = false;
  bool initialised_ = false;
  bool ending_ = false;
  ui::WindowHandle settingsWnd_ = kNoWindow;
  ui::WindowHandle aboutWnd_ = kNoWindow;
};

}  // namespace vantor
