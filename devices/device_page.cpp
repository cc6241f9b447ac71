/*
 * Runs one device page: it binds the panels and picture buttons its layout holds, routes panel
 * notifications to them, and drives the lighting preview and stream. Per-LED colours live in an
 * array of atomics written by the light thread and by ShowCommonColour. Instead of painting, the
 * thread arms a zero-delay timer on the selector item, and OnItemTimer paints on the UI thread.
 * The order of calls matters: SetKeyControlCount and SetLedCount size the slot tables before
 * BindLayout and BindPicture fill them, the animator exists before StartLightThread, and
 * StopThreads runs before the backend changes or the page goes away.
 */
#include "devices/device_page.h"

#include <algorithm>
#include <array>

#include "app/device_option.h"
#include "base/debug_trace.h"
#include "base/folders.h"
#include "controls/device_key_button.h"
#include "controls/indexed_name.h"
#include "keys_lighting/key_panel.h"
#include "keys_lighting/light_panel.h"
#include "macros/macro_panel.h"
#include "macros/model/macro_library.h"
#include "profiles/profile_panel.h"
#include "ui/ui_label.h"
#include "ui/ui_list.h"
#include "ui/ui_manager.h"
#include "windows/message_box.h"

namespace vantor {

CBrevinUSBDevice::CBrevinUSBDevice() = default;

// The threads capture this, so they are stopped before any member they use is destroyed.
CBrevinUSBDevice::~CBrevinUSBDevice() { StopThreads(); }

const char* CBrevinUSBDevice::GetClass() const { return "BrevinUSBDevice"; }

void* CBrevinUSBDevice::GetInterface(const char* name) {
  if (ui::EqualsNoCase(name, "BrevinUSBDevice")) return this;
  return ui::CHorizontalLayoutUI::GetInterface(name);
}

// A negative count gives no slots. Each slot stays null until BindPicture finds a button named
// "key_" plus its index.
void CBrevinUSBDevice::SetKeyControlCount(int count) { keyControls_.assign(static_cast<size_t>(std::max(0, count)), nullptr); }

void CBrevinUSBDevice::SetLedCount(int count) {
  // Only while the page is being set up: the light thread is not running yet.
  ledCount_ = std::max(0, count);
  lightControls_.assign(static_cast<size_t>(ledCount_), nullptr);
  // A fresh array replaces the old one, so every colour starts at 0.
  ledColors_ = std::make_unique<std::atomic<uint32_t>[]>(static_cast<size_t>(ledCount_));
  for (int i = 0; i < ledCount_; ++i) ledColors_[static_cast<size_t>(i)].store(0, std::memory_order_relaxed);
}

void CBrevinUSBDevice::SetPowerItem(CMpDevicePowerUI* item) {
  powerItem_ = item;
  if (!item) return;
  // The power display's visibility follows statusFlag_. A null item only clears the pointer.
  if (ui::CControlUI* display = item->PowerLayout()) display->SetVisible(statusFlag_);
}

unsigned CBrevinUSBDevice::ShowMessageOver(const char* text, bool textIsId, int buttons) const {
  // Without a manager the box is sized for 96 DPI.
  const int dpi = GetManager() ? GetManager()->GetDPI() : 96;
  return ShowMessageBox(mainWindow_, "", text, dpi, textIsId, buttons);
}

void CBrevinUSBDevice::SetDeviceIdentity(const DeviceIdentity& identity) {
  identity_ = identity;
  // Kept as ints for the panels and for SetFunctionSwitch, which tests the kind.
  deviceType_ = static_cast<int>(identity.kind);
  subType_ = static_cast<int>(identity.role);
}

void CBrevinUSBDevice::SetLightTableIndex(int index) { lightTableIndex_ = index; }

void CBrevinUSBDevice::SetBackend(std::shared_ptr<HidBackend> backend) {
  // The threads use the old channel, so they stop before it is replaced. Dropping events_ makes
  // the next OpenEventChannel build a listener on the new backend. Nothing is restarted here.
  StopThreads();
  events_.reset();
  backend_ = std::move(backend);
  primary_ = std::make_unique<ReportChannel>(backend_);
}

ui::CControlUI* CBrevinUSBDevice::GetPreviewControl() const { return selectPanel_; }

void CBrevinUSBDevice::BindLayout() {
  // Cleared first, so a panel this layout lacks is left null rather than pointing at the previous
  // layout's control.
  selectPanel_ = nullptr;
  profilePanel_ = nullptr;
  keyPanel_ = nullptr;
  lightPanel_ = nullptr;
  macroPanel_ = nullptr;
  if (layoutPath_.empty()) {
    // With no layout file the page has no key slots and no light slots.
    SetKeyControlCount(0);
    SetLedCount(0);
    return;
  }
  profilePanel_ = static_cast<CDeviceProfileUI*>(ui::FindControlBelowByInterface(this, CDeviceProfileUI::kClassName));
  if (profilePanel_) InitProfilePanel();
  keyPanel_ = static_cast<CKeySetControlUI*>(ui::FindControlBelowByInterface(this, CKeySetControlUI::kClassName));
  if (keyPanel_) {
    // Hidden until a key is chosen.
    keyPanel_->InitPanel();
    keyPanel_->SetPanelDeviceKind(deviceType_);
    keyPanel_->SetVisible(false);
    keyPanel_->SetMacroNames(macroNames_);
  }
  macroPanel_ = static_cast<CMacroControlUI*>(ui::FindControlBelowByInterface(this, CMacroControlUI::kClassName));
  if (macroPanel_) {
    macroPanel_->SetFolder(UserDataFolder());
    macroPanel_->LoadLibrary();
    // When there is a macro panel, its names replace the list given to the key panel above.
    if (keyPanel_) keyPanel_->SetMacroNames(macroPanel_->NamesAtLoad());
  }
  lightPanel_ = static_cast<CLightControlUI*>(ui::FindControlBelowByInterface(this, CLightControlUI::kClassName));
  if (lightPanel_) {
    lightPanel_->SetPanelKind(deviceType_);
    lightPanel_->SetSyncAllowed(false);
    LoadNameLists();
    // The shown list is kept so that ShowLightPanel can tell when the library's effects have
    // changed.
    shownModes_ = BuildModeEntries(lightNames_, lightTableIndex_);
    lightPanel_->SetModeList(shownModes_, kLevelCount - 1, kLevelCount - 1);
  }
  // The first SelectPanel among the direct children becomes the picture. If there is none,
  // selectPanel_ stays null and BindPicture binds nothing.
  for (int i = 0; i < GetCount(); ++i) {
    ui::CControlUI* child = GetItemAt(i);
    if (ui::EqualsNoCase(child->GetClass(), "SelectPanel")) {
      selectPanel_ = static_cast<CSelectPanelUI*>(child->GetInterface("SelectPanel"));
      break;
    }
  }
  BindPicture(selectPanel_);
}

void CBrevinUSBDevice::BindPicture(CSelectPanelUI* panel) {
  selectPanel_ = panel;
  if (!selectPanel_) return;
  for (int i = 0; i < selectPanel_->GetCount(); ++i) {
    ui::CControlUI* child = selectPanel_->GetItemAt(i);
    if (!ui::EqualsNoCase(child->GetClass(), "DeviceKeyButton")) continue;
    auto* button = static_cast<CDeviceKeyButtonUI*>(child->GetInterface("DeviceKeyButton"));
    if (!button) continue;
    // A button named "key_7" fills key slot 7 when there are more than 7 slots; other names and
    // out-of-range indices are passed over. Its user data is read the same way for "light_" slots,
    // so one button can be both a key and a light.
    if (auto name = SplitIndexedName(button->GetName().GetData());
        name && ui::EqualsNoCase(name->prefix, "key_") && name->index >= 0 && name->index < GetKeyControlCount()) {
      keyControls_[static_cast<size_t>(name->index)] = button;
    }
    if (auto data = SplitIndexedName(button->GetUserData().GetData());
        data && ui::EqualsNoCase(data->prefix, "light_") && data->index >= 0 && data->index < ledCount_) {
      lightControls_[static_cast<size_t>(data->index)] = button;
      // Bound lamps start white, at full level and lit, until the first frame gives them their
      // colour.
      button->SetLight(0xFFFFFF, 255, true);
    }
  }
}

void CBrevinUSBDevice::BindPictureNamed(std::string_view name) {
  ui::CControlUI* found = ui::FindControlBelowByName(this, name);
  auto* picture = found ? static_cast<CSelectPanelUI*>(found->GetInterface("SelectPanel")) : nullptr;
  // The page rebinds only for a different SelectPanel. An unknown name or a control of another
  // type changes nothing.
  if (picture && picture != selectPanel_) BindPicture(picture);
}

CDeviceKeyButtonUI* CBrevinUSBDevice::GetKeyControl(int index) const {
  // Both an out-of-range index and a slot that no button filled give null.
  return index >= 0 && index < GetKeyControlCount() ? keyControls_[static_cast<size_t>(index)] : nullptr;
}

CDeviceKeyButtonUI* CBrevinUSBDevice::GetLightControl(int index) const {
  return index >= 0 && index < ledCount_ ? lightControls_[static_cast<size_t>(index)] : nullptr;
}

void CBrevinUSBDevice::InitProfilePanel() {
  if (!profilePanel_) return;
  profilePanel_->SetDeviceKind(deviceType_);
  profilePanel_->SetPaths(UserDataFolder(), DefaultDocumentPath());
  profilePanel_->InitList();
  profilePanel_->SelectTab(1);
  // The profile id is taken from the list after the list is filled and its tab chosen. The paths
  // that depend on the id are worked out after that.
  SetProfileId(profilePanel_->GetCurrentUuid());
  UpdateProfilePaths();
}

void CBrevinUSBDevice::OnPanelNotify(const PanelNotify& notify) {
  // The alternative held by the action picks the panel. A notification for an unbound panel is
  // dropped.
  if (const auto* profile = std::get_if<ProfileAction>(&notify.action)) {
    if (*profile == ProfileAction::FunctionTab) {
      // The tab being chosen switches the page, not the one giving way.
      auto* option = static_cast<ui::COptionUI*>(notify.msg.pSender ? notify.msg.pSender->GetInterface("Option") : nullptr);
      if (option && !option->IsSelected()) return;
      // A sender that is not an option switches the page as well. After the switch, the profile
      // panel is still told about the action.
      SetFunctionSwitch(notify.index);
    }
    if (profilePanel_) profilePanel_->OnNotify(*this, *profile, notify.index);
  } else if (const auto* key = std::get_if<KeyAction>(&notify.action)) {
    if (keyPanel_) keyPanel_->OnNotify(*this, *key, notify.index);
  } else if (const auto* light = std::get_if<LightingAction>(&notify.action)) {
    if (lightPanel_) lightPanel_->OnNotify(*this, *light, notify.index, notify.msg);
  } else if (const auto* macro = std::get_if<MacroAction>(&notify.action)) {
    if (macroPanel_) macroPanel_->OnNotify(*this, *macro, notify.index);
  }
}

void CBrevinUSBDevice::OnMacroMenuCommand(const std::string& name) {
  if (macroPanel_) macroPanel_->OnMenuCommand(*this, name);
}

void CBrevinUSBDevice::StopMacroRecording() {
  if (macroPanel_) macroPanel_->StopRecording(*this);
}

void CBrevinUSBDevice::ShowLightPanel() {
  if (!lightPanel_) return;
  // The library's effects may have changed since the list was filled.
  std::vector<LightModeEntry> modes = BuildModeEntries(lightNames_, lightTableIndex_);
  // The list is refilled only when its entries differ from the ones shown.
  if (modes != shownModes_) {
    shownModes_ = std::move(modes);
    lightPanel_->SetModeList(shownModes_, kLevelCount - 1, kLevelCount - 1);
  }
  // The stored state's two words are shown whether or not the list changed.
  lightPanel_->ShowLightSetting(lightState_.word0, lightState_.word1);
}

void CBrevinUSBDevice::SetSyncOffered(bool offered) {
  syncOffered_ = offered;
  if (lightPanel_) lightPanel_->SetSyncAllowed(offered);
}

void CBrevinUSBDevice::OnHookMessage(uint32_t message, WParam wParam, LParam lParam) {
  // Each panel takes the messages of its own capture modes.
  if (keyPanel_) keyPanel_->OnHookMessage(message, wParam, lParam);
  if (macroPanel_) macroPanel_->OnHookMessage(message, wParam, lParam);
}

void CBrevinUSBDevice::SelectKey(int keyIndex) {
  // Recorded even when there is no key panel; HideKeyPanel sets it to -1 for none.
  selectedKey_ = keyIndex;
  if (!keyPanel_) return;
  keyPanel_->SetVisible(true);
  // The macro names may have changed since the panel last showed them.
  keyPanel_->SyncMacroNames(macroNames_);
  const std::vector<KeyAssignment> keys = GetKeyAssignments();
  // The assignment is passed on only for an index inside the current assignments.
  if (keyIndex >= 0 && static_cast<size_t>(keyIndex) < keys.size()) keyPanel_->SetKeyAssignment(keys[static_cast<size_t>(keyIndex)]);
}

void CBrevinUSBDevice::HideKeyPanel() {
  selectedKey_ = -1;
  if (keyPanel_) keyPanel_->SetVisible(false);
}

void CBrevinUSBDevice::SwitchToSelectedProfile() {
  if (profilePanel_) profilePanel_->SwitchPage(*this);
}

ui::CControlUI* CBrevinUSBDevice::FindPageControl(const char* name) const {
  // The manager's search takes a non-const root. Without a manager nothing is found.
  return m_pManager ? m_pManager->FindSubControlByName(const_cast<CBrevinUSBDevice*>(this), name) : nullptr;
}

ui::CTabLayoutUI* CBrevinUSBDevice::FindTabLayout(const char* name) const {
  ui::CControlUI* control = FindPageControl(name);
  return control ? static_cast<ui::CTabLayoutUI*>(control->GetInterface("TabLayout")) : nullptr;
}

void CBrevinUSBDevice::SetFunctionSwitch(int state) {
  functionSwitch_ = state;
  ui::CTabLayoutUI* functions = FindTabLayout("device_function_switch");
  ui::CTabLayoutUI* keyFunctions = FindTabLayout("device_key_function_switch");
  auto select = [](ui::CTabLayoutUI* tabs, int index) {
    if (tabs) tabs->SelectItem(index);
  };
  // Example: state 4 on a device of kind 1 or 2 shows function tab 3 and leaves the key tab as it
  // is, while other kinds get function tab 0 and key tab 2. States 3, 8 and 5 leave the key tab
  // alone, and unknown states set both tabs to 0. A tab layout the page lacks is skipped.
  switch (state) {
    case 2:
    case 6:
      select(functions, 0);
      select(keyFunctions, 1);
      break;
    case 3:
    case 8:
      select(functions, 1);
      break;
    case 4:
      if (deviceType_ == 1 || deviceType_ == 2) {
        select(functions, 3);
      } else {
        select(functions, 0);
        select(keyFunctions, 2);
      }
      break;
    case 7:
      select(functions, 0);
      select(keyFunctions, 2);
      break;
    case 5:
      select(functions, 2);
      break;
    default:
      select(functions, 0);
      select(keyFunctions, 0);
      break;
  }
}

int CBrevinUSBDevice::WriteSettings(int profileIndex, int firstByte, int a, int b, int c) {
  (void)profileIndex;
  (void)firstByte;
  (void)a;
  (void)b;
  (void)c;
  return 0;
}

std::string CBrevinUSBDevice::UserDataFolder() const { return vantor::UserDataFolder(typeName_); }

// Profile and light library files sit in the user folder under their names with ".Json" or
// ".config" appended. For example, profileId_ "abc" gives UserDataFolder() + "abc.Json".
std::string CBrevinUSBDevice::ProfileFilePath() const { return UserDataFolder() + profileId_ + ".Json"; }

std::string CBrevinUSBDevice::LightLibraryPath() const { return UserDataFolder() + lightLibraryName_ + ".config"; }

std::string CBrevinUSBDevice::DefaultDocumentPath() const { return DefaultDataFolder() + typeName_ + ".Json"; }

void CBrevinUSBDevice::LoadNameLists() {
  const std::string folder = UserDataFolder();
  // Cleared first, so an unreadable macro library leaves an empty list instead of the old names.
  macroNames_.clear();
  if (auto names = ReadMacroNames(folder + std::string(MacroLibraryFileName(typeName_)))) macroNames_ = std::move(*names);
  // Light names come from the shared default file together with this device's own library.
  LoadLightNameLists(DefaultDataFolder() + "default_light.json", LightLibraryPath(), lightTableIndex_, lightNames_);
}

void CBrevinUSBDevice::SetLedColor(int index, LedColor color) {
  // Out-of-range indices are ignored. Both threads write here, and each LED is atomic on its own,
  // so a reader can see a frame that is partly old and partly new.
  if (index < 0 || index >= ledCount_) return;
  ledColors_[static_cast<size_t>(index)].store(color.Pack(), std::memory_order_relaxed);
  // Lets ShowLightFrame and RunLightFrame know that at least one colour has been written.
  frameComputed_.store(true, std::memory_order_relaxed);
}

LedColor CBrevinUSBDevice::GetLedColor(int index) const {
  if (index < 0 || index >= ledCount_) return {};
  return LedColor::Unpack(ledColors_[static_cast<size_t>(index)].load(std::memory_order_relaxed));
}

bool CBrevinUSBDevice::PushLightFrame(std::span<const LedColor> frame) {
  std::array<uint8_t, kMaxStreamLeds * 3> stream{};
  // LEDs beyond kMaxStreamLeds are not sent. Only 3*leds bytes go out, so the zeroed tail is never
  // sent either.
  const size_t leds = std::min(frame.size(), kMaxStreamLeds);
  for (size_t i = 0; i < leds; ++i) {
    const LedColor& c = frame[i];
    // Each channel is scaled by brightness/256: red 200 at brightness 128 sends 100, and even
    // brightness 255 sends 199.
    stream[3 * i] = static_cast<uint8_t>(c.red * c.brightness >> 8);
    stream[3 * i + 1] = static_cast<uint8_t>(c.green * c.brightness >> 8);
    stream[3 * i + 2] = static_cast<uint8_t>(c.blue * c.brightness >> 8);
  }
  // With no channel, or when the command does not return kResultOk, the frame counts as not taken.
  return primary_ && primary_->CmdStreamLight(stream.data(), 3 * leds) == kResultOk;
}

void CBrevinUSBDevice::ShowKeyInfoList(std::span<const KeyInfoRow> rows) {
  constexpr int kKeyInfoRowHeight = 25;
  ui::CControlUI* listControl = FindPageControl("device_setkeyinfo_list");
  auto* list = listControl ? static_cast<ui::CListUI*>(listControl->GetInterface("List")) : nullptr;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int k = static_cast<int>(i);
    const KeyInfoRow& info = rows[i];
    // Tooltips are set even when the page has no list.
    if (CDeviceKeyButtonUI* button = GetKeyControl(k)) button->SetToolTip(info.toolTip.c_str());
    if (!list) continue;
    ui::CListContainerElementUI* row = nullptr;
    // Row k is reused when the list has such a row and it is a list container element. Otherwise a
    // new row of two labels is appended.
    if (k < list->GetCount()) {
      row = static_cast<ui::CListContainerElementUI*>(list->GetItemAt(k)->GetInterface("ListContainerElement"));
    }
    if (!row) {
      row = new ui::CListContainerElementUI;
      row->SetFixedHeight(kKeyInfoRowHeight);
      auto* nameLabel = new ui::CLabelUI;
      nameLabel->SetName(("key_info_name_" + std::to_string(k)).c_str());
      auto* codeLabel = new ui::CLabelUI;
      codeLabel->SetName(("key_info_code_" + std::to_string(k)).c_str());
      row->Add(nameLabel);
      row->Add(codeLabel);
      // Once added, the row belongs to the list. A row the list refuses is deleted here and its
      // texts are skipped.
      if (!list->Add(row)) {
        delete row;
        continue;
      }
    }
    // Column 0 gets the key's name and column 1 its function; rows with fewer than two children
    // keep their text.
    if (row->GetCount() >= 2) {
      row->GetItemAt(0)->SetText(info.name.c_str());
      row->GetItemAt(1)->SetText(info.function.c_str());
    }
  }
}

void CBrevinUSBDevice::ShowLightFrame() {
  VANTOR_ASSERT_UI_THREAD();
  // The flag is cleared before painting, so a frame the light thread computes in the meantime arms
  // a new timer instead of being lost.
  paintPending_.store(false, std::memory_order_relaxed);
  if (!IsFrameComputed()) return;
  // The lamps' stored light is always brought up to date. They are repainted only while the
  // selector item is selected and picture refresh is allowed.
  const bool repaint = selectorItem_ && selectorItem_->IsItemSelected() && IsPictureRefreshAllowed();
  for (int i = 0; i < ledCount_; ++i) {
    CDeviceKeyButtonUI* light = lightControls_[static_cast<size_t>(i)];
    if (!light || !light->IsVisible()) continue;
    const LedColor c = GetLedColor(i);
    // Packs the colour as 0x00BBGGRR: red 0x10, green 0x20 and blue 0x30 give 0x302010.
    const uint32_t colour = c.red | c.green << 8 | c.blue << 16;
    // Lamps whose colour, level and lit state already match are left alone.
    if (light->GetLightColour() != colour || light->GetLightLevel() != c.brightness || !light->IsLightOn()) {
      light->SetLight(colour, c.brightness, true);
      // Only the lights that changed are painted again, each over what lies beneath it, not the
      // picture and the texts around them.
      if (repaint) light->InvalidateOwnLook();
    }
  }
}

void CBrevinUSBDevice::ApplyToAnimation(const LightState& state, std::vector<LedEffect> ledEffects,
                                        std::vector<CustomEffectStep> sequence) {
  VANTOR_ASSERT_UI_THREAD();
  // Stored even without a light form, so ShowLightPanel still shows it.
  lightState_ = state;
  if (!GetLightForm()) return;
  EnsureAnimator();
  // The animation is started at the clock's current time.
  animator_->Apply(state.Inputs(), std::move(ledEffects), std::move(sequence), clock_->NowMs());
  WakeLightThread();
}

void CBrevinUSBDevice::FollowDeviceEffect(uint8_t effect, uint8_t speed) {
  VANTOR_ASSERT_UI_THREAD();
  EnsureAnimator();
  if (!animator_) return;
  // Only effect and speed follow the device. lightState_ is left unchanged, so a later
  // SetLightState or ApplyToAnimation puts the page's own values back.
  LightInputs inputs = lightState_.Inputs();
  inputs.effect = effect;
  inputs.speed = speed;
  animator_->SetInputs(inputs);
  WakeLightThread();
}

void CBrevinUSBDevice::SetLightState(const LightState& state) {
  // Without an animator the state is only stored.
  lightState_ = state;
  if (animator_) {
    animator_->SetInputs(state.Inputs());
    WakeLightThread();
  }
}

// The light thread asks for a repaint only when a colour changes: a picture that comes into view
// is first brought up to the frame it missed.
void CBrevinUSBDevice::SetPictureShown(bool shown) {
  // The exchange returns the old value, so a call that repeats the current value does nothing.
  if (pictureShown_.exchange(shown, std::memory_order_relaxed) == shown) return;
  WakeLightThread();
  if (IsPictureSeen()) ShowLightFrame();
}

void CBrevinUSBDevice::SetStreamingAllowed(bool allowed) {
  if (streamingAllowed_.exchange(allowed, std::memory_order_relaxed) == allowed) return;
  WakeLightThread();
  if (IsPictureSeen()) ShowLightFrame();
  // OnStreamingResumed runs only on the change to allowed, never on the change away from it.
  if (allowed) OnStreamingResumed();
}

void CBrevinUSBDevice::SetPictureRefreshAllowed(bool allowed) {
  if (pictureRefreshAllowed_.exchange(allowed, std::memory_order_relaxed) == allowed) return;
  WakeLightThread();
  if (IsPictureSeen()) ShowLightFrame();
}

void CBrevinUSBDevice::ClearSynchronisedLighting() {
  // These two setters do nothing when the flag already holds. Otherwise they wake the thread so it
  // changes mode.
  if (!primary_ || !primary_->SynchronisedLighting()) return;
  primary_->SetSynchronisedLighting(false);
  WakeLightThread();
}

void CBrevinUSBDevice::SetSynchronisedLighting() {
  if (!primary_ || primary_->SynchronisedLighting()) return;
  primary_->SetSynchronisedLighting(true);
  WakeLightThread();
}

void CBrevinUSBDevice::ShowCommonColour(LedColor colour) {
  for (int i = 0; i < ledCount_; ++i) SetLedColor(i, colour);
  // The release store pairs with the light thread's acquire exchange, so a thread that sees the
  // flag also sees every colour written above.
  commonFramePending_.store(true, std::memory_order_release);
  WakeLightThread();
}

void CBrevinUSBDevice::ArmTimer(uintptr_t id, unsigned ms) {
  // Timers may be armed from any thread; what they start runs on the UI thread.
  if (selectorItem_ && selectorItem_->GetManager() && IsChannelOpen()) selectorItem_->GetManager()->SetTimer(selectorItem_, id, ms);
}

void CBrevinUSBDevice::KillItemTimer(uintptr_t id) {
  if (selectorItem_ && selectorItem_->GetManager()) selectorItem_->GetManager()->KillTimer(selectorItem_, id);
}

void CBrevinUSBDevice::OnItemTimer(uintptr_t id) {
  VANTOR_ASSERT_UI_THREAD();
  // Each timer is killed before its work runs, so it acts once per arming. The status poll re-arms
  // itself while statusFlag_ is set, and device-ready starts it.
  KillItemTimer(id);
  switch (id) {
    case kTimerDeviceReady:
      OnDeviceReady();
      if (statusFlag_) ArmTimer(kTimerStatusPoll, kStatusPollPeriodMs);
      break;
    case kTimerLightFrame:
      // Armed by the light thread when it has a new frame for the picture.
      ShowLightFrame();
      break;
    case kTimerDeviceChanged:
      OnDeviceChanged();
      break;
    case kTimer1003:
      OnTimer1003();
      break;
    case kTimer1004:
      OnTimer1004();
      break;
    case kTimerStatusPoll:
      PollStatus();
      if (statusFlag_) ArmTimer(kTimerStatusPoll, kStatusPollPeriodMs);
      break;
    default:
      break;
  }
}

void CBrevinUSBDevice::EnsureAnimator() {
  // Made on the UI thread before the light thread first runs, and never replaced: the thread
  // reads the pointer without a lock.
  if (animator_) return;
  // Without a light form the animator stays null, and the light thread's open test stays false.
  if (const std::optional<LightForm> form = GetLightForm()) animator_ = std::make_unique<LightAnimator>(*form, ledCount_);
}

void CBrevinUSBDevice::StartLightThread() {
  VANTOR_ASSERT_UI_THREAD();
  EnsureAnimator();
  // The animator is made before the thread starts, and the thread is named after the device type.
  lightThread_.Start(typeName_ + " light", [this](std::stop_token stop) { LightThreadBody(stop); });
}

// Frames without a change after which a still effect is taken as drawn: more than the longest
// step count of any effect (28 passes) lasts, so its frame has been rendered by then.
constexpr int kStillFramesBeforeSleep = static_cast<int>(28 * kLightTickMs / kLightFramePeriodMs) + 2;

bool CBrevinUSBDevice::IsPictureSeen() const {
  // The picture is painted only while lights are allowed at all (as the device's frames are).
  return IsPictureShown() && IsPictureRefreshAllowed() && IsStreamingAllowed();
}

bool CBrevinUSBDevice::IsFrameStreamed() const {
  // animator_ is tested before its inputs are read. Frames stay off the channel in receiver mode
  // and for effects that StreamsEffect rejects.
  return IsStreamingAllowed() && !primary_->ReceiverMode() && animator_ && StreamsEffect(animator_->Inputs().effect);
}

bool CBrevinUSBDevice::RunLightFrame(int64_t nowMs, bool streamed, bool seen, bool& changed) {
  changed = animator_->Advance(nowMs);
  std::array<LedColor, kMaxLeds> frame{};
  // Only as many LEDs as both the page and the animator know are copied.
  const auto leds = static_cast<size_t>(std::min(ledCount_, animator_->LedCount()));
  const std::span<LedColor> shown(frame.data(), leds);
  animator_->CopyFrame(shown);
  // Read before the colours are stored, so the first frame after IsFrameComputed was false is
  // painted even when the animator reports no change.
  const bool first = !IsFrameComputed();
  for (size_t i = 0; i < leds; ++i) SetLedColor(static_cast<int>(i), frame[i]);
  // The exchange lets only one repaint timer be outstanding at a time; ShowLightFrame clears the
  // flag.
  if (seen && (changed || first) && !paintPending_.exchange(true, std::memory_order_relaxed)) {
    ArmTimer(kTimerLightFrame, 0);
  }
  // A frame that is not streamed counts as taken.
  return !streamed || PushLightFrame(shown);
}

void CBrevinUSBDevice::RunCommonFrame(bool streamed, bool seen, std::optional<std::array<LedColor, kMaxLeds>>& last) {
  std::array<LedColor, kMaxLeds> frame{};
  const auto leds = static_cast<size_t>(std::min(ledCount_, kMaxLeds));
  for (size_t i = 0; i < leds; ++i) frame[i] = GetLedColor(static_cast<int>(i));
  // The first common frame after the page leaves its own animation always counts as changed; after
  // that an unchanged frame arms no repaint.
  const bool changed = !last || *last != frame;
  last = frame;
  if (seen && changed && !paintPending_.exchange(true, std::memory_order_relaxed)) ArmTimer(kTimerLightFrame, 0);
  // A frame the device did not take is not repeated: the next common frame follows soon.
  if (streamed) PushLightFrame(std::span<const LedColor>(frame.data(), leds));
}

int64_t CBrevinUSBDevice::RunOwnFrames(bool streamed, bool seen, bool& running, int64_t& nextFrameMs, int& stillFrames) {
  const int64_t now = clock_->NowMs();
  // Entering or re-entering the page's own animation restarts the animator at now.
  if (!running) {
    // Passes nobody saw are not made up for.
    animator_->Restart(now);
    nextFrameMs = now;
    running = true;
    stillFrames = 0;
  }
  if (now >= nextFrameMs) {
    bool changed = false;
    const bool taken = RunLightFrame(now, streamed, seen, changed);
    stillFrames = changed ? 0 : stillFrames + 1;
    // A frame the device did not take delays the next one by an extra kFailedFramePauseMs.
    nextFrameMs += kLightFramePeriodMs + (taken ? 0 : kFailedFramePauseMs);
    // After a long gap the schedule jumps to one period from now, instead of running a burst of
    // catch-up frames.
    if (nextFrameMs <= now) nextFrameMs = now + kLightFramePeriodMs;
  }
  // A picture that stays as it is needs no more frames until something changes; the device's
  // frames go on while it takes them.
  if (!streamed && stillFrames >= kStillFramesBeforeSleep && animator_->IsStill()) return kForever;
  return nextFrameMs;
}

void CBrevinUSBDevice::LightThreadBody(std::stop_token stop) {
  // Frames are due every kLightFramePeriodMs while someone sees them (the picture) or the device
  // takes them (a streamed effect); otherwise the thread sleeps until something changes. Each
  // frame runs every pass owed since the last, so the animation does not depend on how often
  // the thread wakes. While the page is synchronised its own animation rests and each frame is
  // the one the synchroniser hands over, sent as soon as it comes.
  int64_t nextFrameMs = 0;
  bool running = false;
  int stillFrames = 0;
  // The common frame last shown; none since the page left its own animation.
  std::optional<std::array<LedColor, kMaxLeds>> lastCommon;
  while (!stop.stop_requested()) {
    // kForever means the wait lasts until something wakes the thread.
    int64_t deadline = kForever;
    // All three modes need an open channel and an animator.
    const bool open = IsChannelOpen() && animator_;
    const bool synchronised = open && primary_->SynchronisedLighting();
    const bool streamed = open && IsFrameStreamed();
    const bool seen = open && IsPictureSeen();
    if (synchronised) {
      // The page's own animation is marked stopped so that it restarts fresh when the page leaves
      // synchronisation.
      running = false;
      // The acquire exchange consumes the flag that ShowCommonColour set. A common frame that
      // nobody sees and the device does not take is dropped.
      if (commonFramePending_.exchange(false, std::memory_order_acquire) && (streamed || seen)) {
        RunCommonFrame(streamed, seen, lastCommon);
      }
    } else {
      lastCommon.reset();
      if (streamed || seen) {
        deadline = RunOwnFrames(streamed, seen, running, nextFrameMs, stillFrames);
      } else {
        // With nobody looking and nothing streamed, the thread sleeps until it is woken.
        running = false;
      }
    }
    // The thread ends when the wait reports false, as it does on a stop request.
    if (!lightWake_.WaitUntil(*clock_, deadline, stop)) return;
    // A wake after an indefinite sleep gives a still effect fresh frames before the thread may
    // sleep again.
    if (deadline == kForever) stillFrames = 0;
  }
}

void CBrevinUSBDevice::OpenEventChannel(const std::string& path) {
  VANTOR_ASSERT_UI_THREAD();
  if (!backend_) return;
  // The listener is made once per backend and reused across opens. Its callback only arms a timer,
  // since it may run off the UI thread.
  if (!events_) events_ = std::make_unique<EventListener>(backend_, [this](uint16_t usage) { OnDeviceUsage(usage); });
  events_->Open(path);
}

void CBrevinUSBDevice::CloseEventChannel() {
  VANTOR_ASSERT_UI_THREAD();
  if (events_) events_->Close();
}

void CBrevinUSBDevice::OnDeviceUsage(uint16_t usage) {
  // Control timers may be armed from any thread; everything else happens on the UI thread.
  if (usage == kUsageProfileChanged && selectorItem_ && selectorItem_->GetManager() && IsChannelOpen()) {
    // Other usages are ignored. The re-read waits ReReadDelayMs.
    selectorItem_->GetManager()->SetTimer(selectorItem_, kTimerDeviceChanged, ReReadDelayMs());
  }
}

void CBrevinUSBDevice::StopThreads() {
  // The listener is closed first so no callback arms a timer during shutdown. The prefetch is
  // asked to stop before the light thread is stopped, so it can wind down meanwhile.
  if (events_) events_->Close();
  macroPrefetch_.RequestStop();
  lightThread_.Stop();
  macroPrefetch_.Stop();
}

void CBrevinUSBDevice::PrefetchMacros() {
  // Only one prefetch runs at a time. The folder and the file name are copied into the lambda, so
  // the thread reads no page members.
  if (macroPrefetch_.Running()) return;
  macroPrefetch_.Start("macro-prefetch", [folder = UserDataFolder(), library = std::string(MacroLibraryFileName(GetTypeName()))](
                                             std::stop_token stop) { PrefetchMacroLibrary(folder, library, stop); });
}

}  // namespace vantor
