/*
 * The main window of the configuration program: it builds one page, one selector item and one
 * power item for each device kind found among the device entries, and keeps them shown, selected
 * and connected as devices come and go. Entries are built on the first frame and pages are created
 * from them; only then do the worker threads start: a device watcher that posts arrival and
 * removal messages back to this window, and the light synchroniser, which gets the page list once.
 * Arrival and removal open or close each page's channels and show, hide and select selector items,
 * which always live in the "device_select_layout" container and index the same way throughout.
 * Toolkit notifications are routed either to window-wide actions or to the page that owns the
 * sending control, and custom messages cover the tray, power, session end, the language, the hook
 * and other instances. StopWorkers runs on destroy and in the destructor.
 */
#include "app/main_window.h"

#include <algorithm>
#include <thread>

#include "app/app_messages.h"
#include "app/control_classes.h"
#include "app/device_kinds.h"
#include "app/device_watcher.h"
#include "base/debug_trace.h"
#include "base/folders.h"
#include "devices/device_pages.h"
#include "keys_lighting/key_panel.h"
#include "profiles/profile_panel.h"
#include "ui/ui.h"
#include "platform/ini_file.h"
#include "windows/about_window.h"
#include "windows/auxiliary_window.h"
#include "windows/message_box.h"
#include "windows/model/skin_settings.h"
#include "windows/settings_window.h"
#include "windows/skin_frame.h"

namespace vantor {

namespace {

using ui::CControlUI;
using ui::EqualsNoCase;

// Every page gets a power item built from this one layout, whatever its kind; the tray menu layout
// is built on demand in ShowTrayMenu.
constexpr const char* kPowerItemLayout = "XML/CustomControlXML/MpDevicePower.xml";
constexpr const char* kTrayMenuLayout = "menu.xml";
// Client size in 96-DPI units that ApplyDisplayScale sets before switching to the display DPI; it
// is also the size a background picture is fitted to before the root has been laid out.
constexpr int kScaledWidth = 1000;
constexpr int kScaledHeight = 640;
// Timer delays in milliseconds: the display scale after the first frame, the tray menu after a
// right click, and the profile switch after a selection.
constexpr unsigned kDisplayScaleDelayMs = 100;
constexpr unsigned kTrayMenuDelayMs = 10;
constexpr unsigned kProfileSwitchDelayMs = 400;
// How long RestoreAndRaise keeps the window top-most; the UI thread sleeps for this long.
constexpr int kRaisePauseMs = 10;
// How soon EndSession tries again after it has closed a modal message box.
constexpr unsigned kEndSessionRetryMs = 20;

// The title-bar buttons looked up once.
constexpr std::array<const char*, 9> kTitleButtonNames{"closebtn", "maxbtn", "restorebtn", "minbtn", "skinbtn",
                                                       "gamemodebtn", "cloudbtn", "smarteyesbtn", "setbtn"};

// Layout tags the main window builds from files of their own.
const char* SubtreeFileForTag(const char* tag) {
  // Pairs a layout tag with the file its subtree is built from; tags are compared without regard
  // to case.
  struct SubtreeTag {
    const char* tag;
    const char* file;
  };
  static constexpr SubtreeTag kSubtrees[] = {
      {"DeviceProfileUI", "XML/CustomControlXML/DeviceProfile.xml"},
      {"LightSetControlUI", "XML/CustomControlXML/LightControl.xml"},
      {"Voice6533SetControlUI", "XML/CustomControlXML/Voice6533Control.xml"},
      {"MagicSetControlUI", "XML/CustomControlXML/MagicControl.xml"},
      {"KeySetControlUI", "XML/CustomControlXML/KeySetControl.xml"},
      {"MacroSetControlUI", "XML/CustomControlXML/MacroControl.xml"},
      {"ShootKeySetControlUI", "XML/CustomControlXML/ShootControl.xml"},
      {"VirtualSetControlUI", "XML/CustomControlXML/VirtualSet.xml"},
  };
  // Linear search, first match wins; an unknown tag gives nullptr, so CreateControl builds nothing
  // for it.
  for (const SubtreeTag& s : kSubtrees) {
    if (EqualsNoCase(tag, s.tag)) return s.file;
  }
  return nullptr;
}

// Pages and entries of one kind (a mouse behind a receiver is a mouse).
bool SameKind(DeviceKind a, DeviceKind b) {
  // Two kinds count as one when FindDeviceKind maps both to the same row. A kind with no row is
  // never the same as anything, itself included.
  const DeviceKindRow* row = FindDeviceKind(a);
  return row && row == FindDeviceKind(b);
}

// Kinds that can be behind a receiver come as paired entries, and their pages switch between
// the two.
bool HasReceiver(const DeviceKindRow* row) { return row && row->receiverKind != row->kind; }

// Only pages whose kind row sets takesLightStatus follow the light switch and the window hover; a
// page whose kind has no row follows neither.
bool TakesLightStatus(const CBrevinUSBDevice* page) {
  const DeviceKindRow* row = FindDeviceKind(page->GetDeviceIdentity().kind);
  return row && row->takesLightStatus;
}

// The path and the pairing and in-use fields are not compared, so an entry that reappears at
// another path still matches its page.
bool SameIdentity(const DeviceIdentity& a, const DeviceIdentity& b) {
  return a.vendorId == b.vendorId && a.productId == b.productId && a.interfaceNumber == b.interfaceNumber &&
         a.collectionNumber == b.collectionNumber && a.kind == b.kind && a.role == b.role &&
         a.usagePage == b.usagePage && a.usage == b.usage;
}

// Posts a message to every window of this program: the nearest a Linux desktop has to a
// broadcast to all applications.
void BroadcastToApplications(uint32_t message, ui::WParam wParam, ui::LParam lParam) {
  // Posting does not wait for the receivers. Paint managers that have no window yet are skipped.
  for (ui::CPaintManagerUI* pm : ui::CPaintManagerUI::GetPaintManagers()) {
    if (pm->GetPaintWindow() != kNoWindow) ui::CPaintManagerUI::GetLoop().Post(pm->GetPaintWindow(), message, wParam, lParam);
  }
}

}  // namespace

// 256 32-bit words become 1024 bytes, lowest byte first: word i fills bytes 4i to 4i+3, so a word
// 4 of 2 gives bytes 16..19 = 02 00 00 00. Words 0 to 3 are fixed, word 4 is the number of kind
// rows, and each row takes three words from word 5 on (vendor, product, kind). Two rows fill words
// 5..10. The 256 words hold at most 83 rows, since row 82 ends at word 5+3*82+2 = 253.
std::array<uint8_t, 1024> BuildWorkToolBlock() {
  std::array<uint32_t, 256> words{};
  words[0] = 2;
  words[1] = 3;
  words[2] = 0;
  words[3] = 2;
  const std::span<const DeviceKindRow> kinds = DeviceKindTable();
  words[4] = static_cast<uint32_t>(kinds.size());
  for (size_t k = 0; k < kinds.size(); ++k) {
    const DeviceKindRow& row = kinds[k];
    words[5 + 3 * k] = row.vendorId;
    words[6 + 3 * k] = row.productId;
    words[7 + 3 * k] = static_cast<uint32_t>(row.kind);
  }
  std::array<uint8_t, 1024> block{};
  for (size_t i = 0; i < words.size(); ++i) {
    for (size_t b = 0; b < 4; ++b) block[4 * i + b] = static_cast<uint8_t>(words[i] >> (8 * b));
  }
  return block;
}

// Both sides must be over the limits: 1920x1080 gives 144, 1920x960 gives 96 because the height is
// not over 960, and 1500x1200 gives 96.
int DisplayDpiForMonitor(int width, int height) { return width > 1500 && height > 960 ? 144 : 96; }

// Any kind not named here, Profile included, gets the JSON profile filter.
FileFilter FileFilterFor(FileKind kind) {
  switch (kind) {
    case FileKind::Macro:
      return {"Macro Files(*.mac)", {"*.mac"}};
    case FileKind::Recoil:
      return {"Shoot Files(*.shoot)", {"*.shoot"}};
    case FileKind::Picture:
      return {"(*.png)", {"*.png"}};
    case FileKind::Profile:
    default:
      return {"Profile Files(*.json)", {"*.json"}};
  }
}

// Only pictures get a second filter, for every file; other kinds get one filter.
std::vector<FileFilter> FileFiltersFor(FileKind kind) {
  std::vector<FileFilter> filters{FileFilterFor(kind)};
  // A picture may come with another name ending: the second filter shows every file.
  if (kind == FileKind::Picture) filters.push_back({"(*.*)", {"*.*"}});
  return filters;
}

// --- construction ---------------------------------------------------------------------------

CMainWnd::CMainWnd(MainWindowServices services)
    : services_(std::move(services)),
      language_(services_.settings, DefaultDataFolder() + "Language.config"),
      synchroniser_(std::make_unique<LightSynchroniser>(*services_.clock)) {}

// Stops the worker threads, the page threads and the hook before the members they use are
// destroyed.
CMainWnd::~CMainWnd() { StopWorkers(); }

// Registered tag classes come first, so a tag that is both a class and a subtree is never built
// from its file. Subtrees are built with no callback, and a failed build is traced and returns
// nullptr.
CControlUI* CMainWnd::CreateControl(const char* pstrClass) {
  if (CControlUI* control = CreateTaggedControl(pstrClass)) return control;
  if (const char* file = SubtreeFileForTag(pstrClass)) {
    // Subtrees resolve their tags through the registered classes only.
    ui::CDialogBuilder builder;
    CControlUI* subtree = builder.Create(file, nullptr, nullptr, &m_pm);
    if (!subtree) DebugTrace(std::string("main window: no subtree for ") + pstrClass + ": " + builder.GetLastError());
    return subtree;
  }
  return nullptr;
}

// The startup text table is loaded before anything is shown. The tray icon exists only when the
// services ask for it, and it is dropped again if creation fails, so a null tray_ means no tray;
// OnDestroy relies on this.
void CMainWnd::InitWindow() {
  ui::CResourceManager::GetInstance()->LoadLanguage(kStartupTextTable);
  // Slots follow kTitleButtonNames: slot 4, the skin button, anchors the skin frame, and slot 8,
  // the settings button, loses its fore image on WM_UPDATES_DONE.
  for (size_t i = 0; i < kTitleButtonNames.size(); ++i) titleButtons_[i] = m_pm.FindControl(kTitleButtonNames[i]);
  SetMainWindowHandle(GetHWND());
  SetIcon(107);
  SkinObserver().AddReceiver(this);
  RestoreKeptBackground();
  if (services_.createTray) {
    tray_ = std::make_unique<TrayIcon>(ui::CPaintManagerUI::GetLoop(), GetHWND(), WM_TRAY_NOTIFY);
    if (!tray_->Create(kApplicationName, "vantor-t518", services_.trayBusAddress)) tray_.reset();
  }
}

// Runs only for the first WINDOWINIT notification. The order matters: CreatePages matches kind
// rows against deviceEntries_, so the entries must exist first. Pages must exist before
// ShowDeviceItem and StartWorkers, which hands pages_ to the synchroniser and deviceEntries_ to
// the watcher.
void CMainWnd::OnWindowInit() {
  if (initialised_) return;
  DebugTrace("main window: first frame");
  BroadcastToApplications(RegisteredMessages().lightStatusChanged, 1, 1);
  language_.ApplyLanguage(language_.ReadSavedLanguage());
  deviceEntries_ = MakeDeviceEntries();
  CreatePages();
  ShowDeviceItem(-1, false, false);  // the notice and both tab layouts at their start
  ShowWindow(true);
  StartWorkers();
  // The display is scaled from a timer, after this first frame, through OnTimer.
  SetTimer(kTimerDisplayScale, kDisplayScaleDelayMs);
  initialised_ = true;
}

// Table order gives page order. For each kind row only the first matching entry makes a page (the
// break), so each row gets at most one page.
void CMainWnd::CreatePages() {
  for (const DeviceKindRow& row : DeviceKindTable()) {
    for (const DeviceIdentity& entry : deviceEntries_) {
      if (entry.kind == row.kind && entry.role == row.subKind && entry.vendorId == row.PageVendorId() &&
          entry.productId == row.PageProductId()) {
        CreatePage(entry);
        break;
      }
    }
  }
}

// Builds the power item, the selector item and the page from layouts, configures the page from its
// kind row, then puts each into its container. A failure in any build leaves nothing behind.
void CMainWnd::CreatePage(const DeviceIdentity& entry) {
  const DeviceKindRow* kindOfEntry = FindDeviceKind(entry.kind);
  if (!kindOfEntry) return;
  uint16_t vendorId = entry.vendorId;
  uint16_t productId = entry.productId;
  // A paired entry (spare9 set, spare10 a valid index) is matched under its partner's vendor and
  // product.
  if (entry.spare9 != 0 && entry.spare10 < deviceEntries_.size()) {
    vendorId = deviceEntries_[entry.spare10].vendorId;
    productId = deviceEntries_[entry.spare10].productId;
  }
  // An entry behind a receiver is prepared as its kind's.
  const DeviceKindRow* found = nullptr;
  // There is no break, so when several rows match, the last one in the table is used.
  for (const DeviceKindRow& r : DeviceKindTable()) {
    if (r.PageVendorId() == vendorId && r.PageProductId() == productId && r.kind == kindOfEntry->kind &&
        r.subKind == entry.role) {
      found = &r;
    }
  }
  if (!found) return;
  const DeviceKindRow& row = *found;

  // Unlike subtrees, these layouts are built with this window as the callback, so their tags can
  // resolve through CreateControl.
  auto build = [this](const char* file) {
    ui::CDialogBuilder builder;
    CControlUI* control = builder.Create(file, nullptr, this, &m_pm);
    if (!control) DebugTrace(std::string("main window: cannot build ") + file + ": " + builder.GetLastError());
    return control;
  };
  CControlUI* powerControl = build(kPowerItemLayout);
  CControlUI* itemControl = build(row.itemLayout);
  CControlUI* pageControl = build(row.pageLayout);
  auto* power = powerControl ? static_cast<CMpDevicePowerUI*>(powerControl->GetInterface("MpDevicePower")) : nullptr;
  auto* item = itemControl ? static_cast<CDeviceOptionUI*>(itemControl->GetInterface("DeviceOption")) : nullptr;
  auto* page = pageControl ? static_cast<CBrevinUSBDevice*>(pageControl->GetInterface("BrevinUSBDevice")) : nullptr;
  // All three must have built and expose their interfaces, otherwise all three are deleted
  // (deleting a null pointer does nothing) and the kind gets no page.
  if (!power || !item || !page) {
    delete powerControl;
    delete itemControl;
    delete pageControl;
    return;
  }

  // If the row's power switch container is missing, the power item is still recorded, but it has
  // no index, and ShowPowerItemOf hides its switch.
  auto* powerSwitch = static_cast<ui::CContainerUI*>(m_pm.FindControl(row.powerSwitch));
  if (powerSwitch) powerSwitch->Add(power);
  power->SetKind(static_cast<int>(row.kind), static_cast<int>(row.subKind));
  powerItems_.push_back(power);

  // Every setting is in place before BindLayout, which comes last.
  page->SetBackend(services_.backend);
  page->SetLayoutPath(row.pageLayout);
  page->SetMainWindow(GetHWND());
  page->SetKeyControlCount(row.keyControlCount);
  page->SetLedCount(row.ledCount);
  page->SetStatusFlag(row.statusFlag);
  page->SetLogoLedIndex(row.logoLedIndex);
  page->SetProfileId("");
  page->SetTypeName(row.typeName);
  page->SetPowerItem(power);
  page->SetDeviceIdentity(entry);
  page->SetLightTableIndex(row.lightTableIndex);
  page->SetLightLibraryName(row.lightLibraryName);
  page->BindLayout();

  // The page's index in "device_switch" is what the selector item binds to; it is -1 when that
  // container is missing.
  auto* pages = static_cast<ui::CContainerUI*>(m_pm.FindControl("device_switch"));
  if (pages) pages->Add(page);
  pages_.push_back(page);

  auto* items = static_cast<ui::CContainerUI*>(m_pm.FindControl("device_select_layout"));
  if (items) items->Add(item);
  // Items start hidden and are shown by OnDeviceArrived once a channel opens.
  item->ShowSynchro(false);
  item->SetGroup(row.itemGroup);
  item->BindTab("device_switch", pages ? pages->GetItemIndex(page) : -1);
  item->SetPowerSwitch(row.powerSwitch, powerSwitch ? powerSwitch->GetItemIndex(power) : -1);
  item->SetKind(static_cast<int>(row.kind), static_cast<int>(row.subKind));
  item->SetKindImages(static_cast<int>(row.kind), static_cast<int>(row.subKind));
  item->SetVisible(false);
  item->SetNameText(row.typeName);
  item->SetPage(page);
  item->SetPreview(page->GetPreviewControl());
}

// --- selector -------------------------------------------------------------------------------

int CMainWnd::SelectorItemCount() {
  // The container is looked up on each call, and every loop below calls this on each pass.
  auto* items = static_cast<ui::CContainerUI*>(m_pm.FindControl("device_select_layout"));
  return items ? items->GetCount() : 0;
}

// Indexes match SelectorItemCount, ItemIndexOfPage and ShowDeviceItem; an item is only returned
// when it exposes the DeviceOption interface.
CDeviceOptionUI* CMainWnd::SelectorItem(int index) {
  auto* items = static_cast<ui::CContainerUI*>(m_pm.FindControl("device_select_layout"));
  CControlUI* control = items ? items->GetItemAt(index) : nullptr;
  return control ? static_cast<CDeviceOptionUI*>(control->GetInterface("DeviceOption")) : nullptr;
}

// The first selected item's page, or null when no item is selected; actions and menus use this.
CBrevinUSBDevice* CMainWnd::ActivePage() {
  for (int i = 0; i < SelectorItemCount(); ++i) {
    CDeviceOptionUI* item = SelectorItem(i);
    if (item && item->IsItemSelected()) return item->GetPage();
  }
  return nullptr;
}

// -1 when no selector item holds the page.
int CMainWnd::ItemIndexOfPage(CBrevinUSBDevice* page) {
  for (int i = 0; i < SelectorItemCount(); ++i) {
    CDeviceOptionUI* item = SelectorItem(i);
    if (item && item->GetPage() == page) return i;
  }
  return -1;
}

// A power index of -1 (the container was missing when the page was made) hides the whole switch;
// otherwise the item's power item is selected in it.
void CMainWnd::ShowPowerItemOf(CDeviceOptionUI* item) {
  auto* powerSwitch = static_cast<ui::CTabLayoutUI*>(m_pm.FindControl(item->GetPowerSwitchName().c_str()));
  if (!powerSwitch) return;
  if (item->GetPowerIndex() < 0) {
    powerSwitch->SetVisible(false);
  } else {
    powerSwitch->SetVisible(true);
    powerSwitch->SelectItem(item->GetPowerIndex());
  }
}

// Must run on the UI thread. With an index that finds no item, as in OnWindowInit's -1, only the
// count-based part below runs. Note that select == false also deselects the item.
void CMainWnd::ShowDeviceItem(int index, bool visible, bool select) {
  VANTOR_ASSERT_UI_THREAD();
  if (CDeviceOptionUI* item = SelectorItem(index)) {
    item->SetVisible(visible);
    if (select) {
      auto* pages = static_cast<ui::CTabLayoutUI*>(m_pm.FindControl(item->GetBindTabName().GetData()));
      if (pages) pages->SelectItem(item->GetBindTabIndex());
      ShowPowerItemOf(item);
    }
    item->SetItemSelected(select);
  }
  // Visible and synchro-selected items are counted after the change above, so an item just hidden
  // is no longer counted.
  int visibleCount = 0;
  int synchroCount = 0;
  for (int i = 0; i < SelectorItemCount(); ++i) {
    CDeviceOptionUI* item = SelectorItem(i);
    if (!item || !item->IsOwnVisible()) continue;
    ++visibleCount;
    if (item->IsSynchroSelected()) ++synchroCount;
  }
  CControlUI* notice = m_pm.FindControl("No_device_Link");
  CControlUI* pageSwitch = m_pm.FindControl("device_switch");
  if (visibleCount == 0) {
    if (notice) notice->SetVisible(true);
    if (auto* power = static_cast<ui::CTabLayoutUI*>(m_pm.FindControl("device_power_switch"))) power->SelectItem(0);
    if (auto* pages = static_cast<ui::CTabLayoutUI*>(pageSwitch)) pages->SelectItem(0);
    RefreshNoDeviceNotice();
  } else if (notice) {
    notice->SetVisible(false);
  }
  // The notice stands in for the page area while nothing is linked; stepping between devices
  // is offered only when there are two to step between.
  if (pageSwitch) pageSwitch->SetVisible(visibleCount > 0);
  for (const char* step : {"device_select_prev", "device_select_next"}) {
    if (CControlUI* button = m_pm.FindControl(step)) button->SetVisible(visibleCount > 1);
  }
  // Synchronised lighting needs two visible devices; with fewer, every page loses its synchronised
  // lighting.
  const bool syncOffered = visibleCount > 1;
  for (CBrevinUSBDevice* page : pages_) {
    page->SetSyncOffered(syncOffered);
    if (!syncOffered) page->ClearSynchronisedLighting();
  }
  UpdatePicturesShown();
  // At most one synchro selection is cleared as well: with two visible and one chosen, that one is
  // cleared, since it has nothing to pair with.
  if (synchroCount <= 1) {
    for (int i = 0; i < SelectorItemCount(); ++i) {
      if (CDeviceOptionUI* item = SelectorItem(i)) item->SetSynchroSelected(false);
    }
  }
}

// The notice is shown exactly when no item is visible. When no inaccessibleDevices callback is
// given, it counts as reporting none, so the plain "no device" text is shown.
void CMainWnd::RefreshNoDeviceNotice() {
  bool anyVisible = false;
  for (int i = 0; i < SelectorItemCount(); ++i) {
    CDeviceOptionUI* item = SelectorItem(i);
    if (item && item->IsOwnVisible()) anyVisible = true;
  }
  if (CControlUI* notice = m_pm.FindControl("No_device_Link")) notice->SetVisible(!anyVisible);
  if (CControlUI* pageSwitch = m_pm.FindControl("device_switch")) pageSwitch->SetVisible(anyVisible);
  if (anyVisible) return;
  // A device that is there but that this user may not open deserves the fix, not "no device".
  const bool denied = services_.inaccessibleDevices && !services_.inaccessibleDevices().empty();
  if (CControlUI* detail = m_pm.FindControl("no_device_detail")) {
    detail->SetResourceText(true);
    detail->SetText(denied ? "no_device_permission_text" : "no_device_text");
  }
}

// Records the first selected item and shows its power item; when nothing is selected, the kept
// index and kinds stay as they were, but pictures are still updated.
void CMainWnd::OnSelectorSelectionChanged() {
  for (int i = 0; i < SelectorItemCount(); ++i) {
    CDeviceOptionUI* item = SelectorItem(i);
    if (!item || !item->IsItemSelected()) continue;
    selectedIndex_ = i;
    selectedKind_ = item->GetKind();
    selectedSubKind_ = item->GetSubKind();
    ShowPowerItemOf(item);
    break;
  }
  UpdatePicturesShown();
}

void CMainWnd::UpdatePicturesShown() {
  // A page animates its picture only while someone can see it.
  for (int i = 0; i < SelectorItemCount(); ++i) {
    CDeviceOptionUI* item = SelectorItem(i);
    if (!item || !item->GetPage()) continue;
    // A hidden window stops every page's picture.
    item->GetPage()->SetPictureShown(IsWindowVisible() && item->IsOwnVisible() && item->IsItemSelected());
  }
}

// Moves to the nearest visible item before the active one, without wrapping: at the first visible
// item nothing happens. Example: item 0 hidden, 1 visible, 2 active selects 1.
void CMainWnd::SelectPrevious() {
  const CBrevinUSBDevice* active = ActivePage();
  const int current = active ? ItemIndexOfPage(const_cast<CBrevinUSBDevice*>(active)) : -1;
  if (current < 0) return;
  for (int i = current - 1; i >= 0; --i) {
    CDeviceOptionUI* item = SelectorItem(i);
    if (item && item->IsOwnVisible()) {
      item->SetItemSelected(true);
      return;
    }
  }
}

// The same moving forwards, again without wrapping past the last visible item.
void CMainWnd::SelectNext() {
  const CBrevinUSBDevice* active = ActivePage();
  const int current = active ? ItemIndexOfPage(const_cast<CBrevinUSBDevice*>(active)) : -1;
  if (current < 0) return;
  for (int i = current + 1; i < SelectorItemCount(); ++i) {
    CDeviceOptionUI* item = SelectorItem(i);
    if (item && item->IsOwnVisible()) {
      item->SetItemSelected(true);
      return;
    }
  }
}

// --- arrival and removal --------------------------------------------------------------------

CBrevinUSBDevice* CMainWnd::FindPageForEntry(const DeviceIdentity& entry, bool exactIdentity) {
  // The kind must match before anything else. Exact mode compares everything SameIdentity does;
  // otherwise vendor and product alone decide. The first page in creation order wins.
  for (CBrevinUSBDevice* page : pages_) {
    const DeviceIdentity& id = page->GetDeviceIdentity();
    if (!SameKind(id.kind, entry.kind)) continue;
    if (exactIdentity ? SameIdentity(id, entry) : id.vendorId == entry.vendorId && id.productId == entry.productId) {
      return page;
    }
  }
  return nullptr;
}

bool CMainWnd::SwitchPairedMouse(size_t entry) {
  // Two entries of one mouse (cable and receiver) name each other; the shipped table pairs none.
  const DeviceIdentity& self = deviceEntries_[entry];
  // spare9 marks an entry as paired and spare10 is its partner's index. The partner must point
  // back, be in use and have a path; otherwise the caller carries on with the unpaired handling.
  if (self.spare9 == 0 || self.spare10 >= deviceEntries_.size()) return false;
  const DeviceIdentity& partner = deviceEntries_[self.spare10];
  if (partner.spare10 != entry || partner.inUse == 0 || partner.path.empty()) return false;
  // The page holds whichever entry was opened last, so it may be found under either identity.
  CBrevinUSBDevice* page = FindPageForEntry(self, true);
  if (!page) page = FindPageForEntry(partner, true);
  if (!page) return false;
  ReportChannel& channel = page->PrimaryChannel();
  // A page in receiver mode moves to this entry and leaves receiver mode; otherwise it moves to
  // the partner and enters receiver mode. If Open fails, mode and identity stay as they were, but
  // true is still returned and event channels are still opened for the chosen entry.
  const bool receiver = channel.ReceiverMode();
  const DeviceIdentity& chosen = receiver ? self : partner;
  if (channel.Open(chosen.path)) {
    channel.SetReceiverMode(!receiver);
    page->SetDeviceIdentity(chosen);
  }
  // Every in-use consumer-control entry of the chosen device is opened on the page.
  for (const DeviceIdentity& e : deviceEntries_) {
    if (e.role == InterfaceRole::ConsumerControl && e.inUse != 0 && e.vendorId == chosen.vendorId &&
        e.productId == chosen.productId && e.kind == chosen.kind) {
      page->OpenEventChannel(e.path);
    }
  }
  return true;
}

// The index refers to deviceEntries_ and comes from the watcher's message. A command entry opens
// its page's primary channel; any other role gives the first matching page without one its event
// channel.
void CMainWnd::OnDeviceArrived(size_t index) {
  VANTOR_ASSERT_UI_THREAD();
  if (index >= deviceEntries_.size()) return;
  const DeviceIdentity entry = deviceEntries_[index];
  const DeviceKindRow* kind = FindDeviceKind(entry.kind);
  if (!kind) return;
  if (entry.role == InterfaceRole::Command) {
    if (!(HasReceiver(kind) && SwitchPairedMouse(index))) {
      if (CBrevinUSBDevice* page = FindPageForEntry(entry, true)) {
        ReportChannel& channel = page->PrimaryChannel();
        // A channel that is already open is left alone, keeping its identity and receiver mode.
        if (!channel.IsOpened() && channel.Open(entry.path)) {
          if (HasReceiver(kind)) channel.SetReceiverMode(IsBehindReceiver(*kind, entry.kind));
          page->SetDeviceIdentity(entry);
        }
        const int item = ItemIndexOfPage(page);
        // The item is shown, and it is selected only when no other item is visible, so the first
        // device to arrive takes the selection and later ones do not.
        if (channel.IsOpened() && item >= 0) {
          bool anyVisible = false;
          for (int i = 0; i < SelectorItemCount(); ++i) {
            CDeviceOptionUI* other = SelectorItem(i);
            if (i != item && other && other->IsOwnVisible()) anyVisible = true;
          }
          ShowDeviceItem(item, true, !anyVisible);
          if (CDeviceOptionUI* option = SelectorItem(item)) m_pm.SetTimer(option, kTimerDeviceReady, kDeviceReadyDelayMs);
        }
      }
    }
  } else {
    for (CBrevinUSBDevice* page : pages_) {
      const DeviceIdentity& id = page->GetDeviceIdentity();
      if (SameKind(id.kind, entry.kind) && id.vendorId == entry.vendorId && id.productId == entry.productId &&
          !page->IsEventChannelOpen()) {
        page->OpenEventChannel(entry.path);
        break;
      }
    }
  }
  // Every entry of a known kind, event entries included, refreshes the notice and raises the
  // window.
  RefreshNoDeviceNotice();
  RestoreAndRaise();
}

// A consumer-control entry closes the event channel on every matching page and stops there. A
// command entry closes its page's primary channel and hides its item. When that item was the shown
// one, the auxiliary windows close, any capture ends and the first other visible item is selected.
void CMainWnd::OnDeviceRemoved(size_t index) {
  VANTOR_ASSERT_UI_THREAD();
  if (index >= deviceEntries_.size()) return;
  const DeviceIdentity entry = deviceEntries_[index];
  if (entry.role == InterfaceRole::ConsumerControl) {
    for (CBrevinUSBDevice* page : pages_) {
      const DeviceIdentity& id = page->GetDeviceIdentity();
      if (SameKind(id.kind, entry.kind) && id.vendorId == entry.vendorId && id.productId == entry.productId &&
          page->IsEventChannelOpen()) {
        page->CloseEventChannel();
      }
    }
    return;
  }
  if (HasReceiver(FindDeviceKind(entry.kind)) && SwitchPairedMouse(index)) return;
  CBrevinUSBDevice* page = FindPageForEntry(entry, true);
  if (!page) return;
  page->PrimaryChannel().Close();
  page->OnDeviceClosed();
  const int position = ItemIndexOfPage(page);
  CDeviceOptionUI* item = SelectorItem(position);
  if (!item) return;
  int next = -1;
  if (item->IsOwnVisible() && item->IsItemSelected()) {
    CloseAuxiliaryWindows();
    // selectorEnabled_ marks an active hook or capture; the hook is turned off before the
    // recording stops.
    if (selectorEnabled_) {
      OnHookControl(0);
      selectorEnabled_ = false;
      // A recording ends as its stop button ends it: the editor frees its lists and saves.
      if (CBrevinUSBDevice* recording = macroCapturePage_) recording->StopMacroRecording();
      StopMacroCapture();
    }
    for (int i = 0; i < SelectorItemCount(); ++i) {
      CDeviceOptionUI* other = SelectorItem(i);
      if (i != position && other && other->IsOwnVisible()) {
        next = i;
        break;
      }
    }
  }
  // The item is hidden first so that the counts in ShowDeviceItem no longer include it; only then
  // is the next one shown and selected.
  ShowDeviceItem(position, false, false);
  if (next >= 0) ShowDeviceItem(next, true, true);
}

// --- window-wide operations -----------------------------------------------------------------

void CMainWnd::RestoreAndRaise() {
  // Setting top-most and clearing it after the pause brings the window in front of others without
  // leaving it above them.
  SendMessage(ui::WM_SYSCOMMAND, ui::SC_RESTORE);
  if (!IsWindowVisible()) ShowWindow(true);
  SetTopMost(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(kRaisePauseMs));
  SetTopMost(false);
  BringToFront();
}

// A hidden or minimised window is restored so the screen can be measured. The size is set while
// every paint manager is at 96 DPI, then the display's DPI is applied, and the earlier visibility
// is put back at the end.
void CMainWnd::ApplyDisplayScale() {
  const bool visible = IsWindowVisible() && !IsIconic();
  if (!visible) SendMessage(ui::WM_SYSCOMMAND, ui::SC_RESTORE);
  const ui::RECT monitor = GetScreenRect();
  displayDpi_ = DisplayDpiForMonitor(monitor.Width(), monitor.Height());
  ui::CPaintManagerUI::SetAllDPI(96);
  ResizeClient(kScaledWidth, kScaledHeight);
  ui::CPaintManagerUI::SetAllDPI(displayDpi_);
  CenterWindow();
  ShowWindow(visible, false);
}

// When language_ rejects the index, nothing happens. The open settings and about windows are told
// synchronously, before the repaint.
void CMainWnd::ApplyLanguage(int index) {
  if (!language_.ApplyLanguage(index)) return;
  m_pm.Invalidate();
  // The open settings and about windows show the new texts too.
  for (ui::WindowHandle open : {settingsWnd_, aboutWnd_}) {
    if (open != kNoWindow) ui::CPaintManagerUI::GetLoop().Send(open, WM_LANGUAGE_CHANGED, 0, 0);
  }
  m_pm.NeedUpdate();
}

void CMainWnd::OpenSettings(bool centred) {
  // A negative current language index is passed as 0. &settingsWnd_ is handed over; that handle is
  // what ApplyLanguage, CloseAuxiliaryWindows and the relay message test against kNoWindow.
  OpenSettingsWindow({this, m_pm.GetDPI(), std::max(0, language_.CurrentIndex()), centred, &settingsWnd_});
}

void CMainWnd::OpenAbout() { OpenAboutWindow({this, m_pm.GetDPI(), &aboutWnd_}); }

void CMainWnd::ToggleSkinFrame() {
  SkinFrameServices services;
  services.choosePicture = [this] { return ChooseFileToOpen(FileKind::Picture); };
  services.dpi = m_pm.GetDPI();
  // The frame is anchored to title button 4, the skin button.
  vantor::ToggleSkinFrame(GetHWND(), titleButtons_[4], std::move(services));
}

void CMainWnd::Receive(SkinChangedParam param) {
  CControlUI* root = m_pm.FindControl("root");
  if (!root) return;
  // A background left behind keeps no decoded picture (several MB each).
  const std::string left = backgroundPicture_;
  // Switching from picture A to a colour leaves left = A and the new value empty, so A is
  // released. Choosing the same picture again keeps it.
  backgroundPicture_ = param.useColour ? std::string() : param.image;
  if (!left.empty() && left != backgroundPicture_) ui::CPaintManagerUI::ReleaseImage(left.c_str());
  if (param.useColour) {
    root->SetBkColor(param.colour);
    root->SetBkImage("");
    return;
  }
  root->SetBkColor(0);
  // Scaled evenly to the window's proportions, never stretched.
  const ui::RECT area = root->GetPos();
  // Before the first layout the root has no size, and the 1000x640 client size is used instead.
  const bool laidOut = area.Width() > 0 && area.Height() > 0;
  root->SetBkImage(BackgroundImageDescription(param.image, laidOut ? area.Width() : kScaledWidth,
                                              laidOut ? area.Height() : kScaledHeight)
                       .c_str());
}

void CMainWnd::RestoreKeptBackground() {
  const std::optional<SkinChangedParam> kept = KeptSkinChoice(ApplicationDataFolderPath() + kSkinIniFile);
  if (!kept) return;
  // A picture of the user's that has gone or changed since leaves the layout's background.
  if (!kept->useColour && kept->image.starts_with('/') && PictureProblem(kept->image)) {
    DebugTrace("main window: the kept background " + kept->image + " cannot be shown");
    return;
  }
  Receive(*kept);
}

void CMainWnd::SetPagesHover(bool hover) {
  for (CBrevinUSBDevice* page : pages_) {
    // hover is true while the window is active or hovered; see HandleCustomMessage.
    if (TakesLightStatus(page)) page->SetPictureRefreshAllowed(hover);
  }
}

void CMainWnd::ApplyLightStatus() {
  for (CBrevinUSBDevice* page : pages_) {
    // Streaming is allowed only at status 1; any other value turns it off.
    if (TakesLightStatus(page)) page->SetStreamingAllowed(lightStatus_ == 1);
  }
}

void CMainWnd::ToggleLightSwitch() {
  // Any value other than 1 becomes 1. The new status goes to every window of the program, and the
  // toggle's text follows it.
  lightStatus_ = lightStatus_ == 1 ? 0 : 1;
  BroadcastToApplications(RegisteredMessages().lightStatusChanged, 1, lightStatus_);
  if (CControlUI* toggle = m_pm.FindControl("control_light_status")) {
    toggle->SetResourceText(true);
    toggle->SetText(lightStatus_ == 1 ? "light_status_on" : "light_status_off");
  }
  ApplyLightStatus();
}

void CMainWnd::CloseAuxiliaryWindows() {
  for (ui::WindowHandle open : {settingsWnd_, aboutWnd_}) {
    if (open != kNoWindow) ui::CPaintManagerUI::GetLoop().Send(open, WM_CLOSE, 0, 0);
  }
  // The skin frame hangs under the title bar: it goes with the window.
  if (ui::CWindowWnd* frame = ui::CWindowWnd::FindWindow(kSkinFrameClass, nullptr)) frame->SendMessage(WM_CLOSE);
}

// The aux windows close in both cases. A visible window hides; a hidden or minimised one is shown,
// scaled, raised and repainted.
void CMainWnd::OnTrayClick() {
  RefreshNoDeviceNotice();
  const bool visible = IsWindowVisible() && !IsIconic();
  CloseAuxiliaryWindows();
  if (visible) {
    ShowWindow(false);
    return;
  }
  ShowWindow(true);
  ApplyDisplayScale();
  RestoreAndRaise();
  m_pm.Invalidate();
  m_pm.NeedUpdate();
}

void CMainWnd::ShowTrayMenu() {
  // The menu opens inside the window (the toolkit draws menus as overlays), at its top right
  // where the title-bar buttons are, so the window is shown first.
  if (!IsWindowVisible() || IsIconic()) {
    ShowWindow(true);
    ApplyDisplayScale();
  }
  // 8 scaled pixels in from the right edge and 40 down from the top, under the title-bar buttons.
  const ui::SIZE client = m_pm.GetClientSize();
  ui::CMenuWnd::CreateMenu(&m_pm, kTrayMenuLayout, ui::POINT{client.cx - m_pm.Scale(8), m_pm.Scale(40)},
                           ui::eMenuAlignment_Right | ui::eMenuAlignment_Top);
}

std::optional<std::string> CMainWnd::ChooseFileToOpen(FileKind kind) {
  // The chooser is made once: the injected one if given, otherwise the system's. When neither
  // exists, nothing is chosen.
  if (!chooser_) chooser_ = services_.fileChooser ? services_.fileChooser : std::shared_ptr<FileChooser>(MakeSystemFileChooser());
  if (!chooser_) return std::nullopt;
  FileChooserRequest request;
  request.filters = FileFiltersFor(kind);
  return chooser_->Choose(request);
}

std::optional<std::string> CMainWnd::ChooseFileToSave(FileKind kind, const std::string& suggestedName) {
  if (!chooser_) chooser_ = services_.fileChooser ? services_.fileChooser : std::shared_ptr<FileChooser>(MakeSystemFileChooser());
  if (!chooser_) return std::nullopt;
  FileChooserRequest request;
  request.save = true;
  request.suggestedName = suggestedName;
  // Saving offers only the kind's own filter, so pictures get no all-files entry here.
  request.filters.push_back(FileFilterFor(kind));
  return chooser_->Choose(request);
}

void CMainWnd::StartWorkers() {
  // Runs once and needs a backend. The synchroniser's pages are set before its thread starts, as
  // it expects.
  if (watcher_ || !services_.backend) return;
  synchroniser_->SetPages(pages_);
  watcher_ = std::make_unique<DeviceWatcher>(services_.backend, deviceEntries_, ui::CPaintManagerUI::GetLoop(), GetHWND(),
                                             RegisteredMessages().activateInstance, *services_.clock);
  // Both lambdas use this window's members, so StopWorkers must stop the threads before those
  // members go.
  threads_[kDeviceWatcherSlot].Start("device watcher", [this](std::stop_token stop) { watcher_->Run(stop); });
  threads_[kLightSynchroniserSlot].Start("light sync", [this](std::stop_token stop) { synchroniser_->Run(stop); });
}

void CMainWnd::StopWorkers() {
  // Worker threads stop first, then each page's threads, and the hook goes last.
  threads_.StopAll();
  for (CBrevinUSBDevice* page : pages_) page->StopThreads();
  hook_.reset();
}

void CMainWnd::Exit() {
  CloseAuxiliaryWindows();
  Close(0);
}

void CMainWnd::EndSession() {
  if (ending_ || GetHWND() == kNoWindow) return;
  // The code that opened a message box goes on when the box's loop returns; the window must
  // still be there then, so the box is answered with cancel first and the window closes after.
  if (ui::CWindowWnd* box = ui::CWindowWnd::FindWindow("MsgWnd", nullptr); box && box->IsModal()) {
    box->Close(0);
    SetTimer(kTimerEndSession, kEndSessionRetryMs);
    return;
  }
  // ending_ keeps a later WM_ENDSESSION or timer from running Exit a second time.
  ending_ = true;
  Exit();
}

void CMainWnd::SendWorkToolAnswer() {
  ui::CWindowWnd* tool = ui::CWindowWnd::FindWindow(nullptr, "WorkTool");
  if (!tool) return;
  // The copy-data record travels as a pointer, as within one process it can.
  static std::array<uint8_t, 1024> block;
  block = BuildWorkToolBlock();
  struct CopyData {
    uintptr_t dwData;
    uint32_t cbData;
    const void* lpData;
  } record{5, static_cast<uint32_t>(block.size()), block.data()};
  tool->SendMessage(WM_COPYDATA, GetHWND(), reinterpret_cast<ui::LParam>(&record));
}

void CMainWnd::OpenDesktopSettings(int which) {
  // 0: keyboard settings, 1: mouse settings, each with the first desktop tool found.
  static const std::vector<std::vector<std::string>> kKeyboard{
      {"gnome-control-center", "keyboard"}, {"systemsettings", "kcm_keyboard"}, {"xfce4-keyboard-settings"}};
  static const std::vector<std::vector<std::string>> kMouse{
      {"gnome-control-center", "mouse"}, {"systemsettings", "kcm_mouse"}, {"xfce4-mouse-settings"}};
  // Any other value does nothing. The first candidate whose program is on the PATH is used,
  // otherwise a trace is written.
  if (which != 0 && which != 1) return;
  const auto& candidates = which == 0 ? kKeyboard : kMouse;
  std::vector<std::string> argv;
  for (const auto& c : candidates) {
    if (ProgramOnPath(c[0])) {
      argv = c;
      break;
    }
  }
  if (argv.empty()) {
    DebugTrace("main window: no desktop settings tool found");
    return;
  }
  // The tool is started in a session of its own (setsid --fork returns at once), so the thread
  // ends as soon as it is launched and the tool outlives the program if the user keeps it open.
  argv.insert(argv.begin(), {"setsid", "--fork"});
  // An injected runner replaces RunCommand; the lambda takes copies of run and argv, since the
  // thread outlives this call.
  auto run = services_.runProgram ? services_.runProgram : [](const std::vector<std::string>& a) { RunCommand(a); };
  threads_[kDesktopSettingsSlot].Start("desktop settings", [run, argv](std::stop_token) { run(argv); });
}

CDeviceHook& CMainWnd::Hook() {
  // Made on first use. An injected capture backend comes first; when there is none, or it gives
  // null, one is chosen from the environment.
  if (!hook_) {
    std::shared_ptr<InputCaptureBackend> capture;
    if (services_.makeInputCapture) capture = services_.makeInputCapture();
    if (!capture) capture = std::shared_ptr<InputCaptureBackend>(ChooseInputCapture(InputCaptureSetup::FromEnvironment()).backend);
    hook_ = std::make_unique<CDeviceHook>(ui::CPaintManagerUI::GetLoop(), std::move(capture));
  }
  return *hook_;
}

void CMainWnd::OnHookControl(ui::WParam wParam) {
  Hook().OnHookControl(wParam, GetHWND());
  // Only wParam 1 counts as enabled; any other value clears the flag.
  selectorEnabled_ = wParam == 1;
}

bool CMainWnd::StartMacroCapture(CBrevinUSBDevice& page, uint32_t mode) {
  // Only the four macro modes start a capture; any other mode returns false and changes nothing.
  if (mode != hook_mode::kMacroAppend && mode != hook_mode::kMacroInsertBefore && mode != hook_mode::kMacroInsertAfter &&
      mode != hook_mode::kMacroReplace) {
    return false;
  }
  // A capture already running is stopped first, so only one page captures at a time.
  if (macroCapturePage_) StopMacroCapture();
  if (!Hook().Install(mode, GetHWND(), true, true)) {
    // Waiting for keys that never come would leave the user guessing.
    ShowMessageBox(GetHWND(), "", hook_->FailureReason().c_str(), m_pm.GetDPI(), false, kMessageBoxConfirmOnly);
    return false;
  }
  macroCapturePage_ = &page;
  selectorEnabled_ = true;
  // The page is recorded before the lock, so its profile and key panels are locked too.
  SetCaptureLock(true);
  return true;
}

void CMainWnd::StopMacroCapture() {
  if (!macroCapturePage_) return;
  if (hook_) hook_->Uninstall();
  selectorEnabled_ = false;
  // The unlock runs while the page is still recorded, so its panels are enabled again before the
  // pointer is cleared.
  SetCaptureLock(false);
  macroCapturePage_ = nullptr;
}

void CMainWnd::SetCaptureLock(bool locked) {
  for (const char* name : {"device_select_layout", "device_select_prev", "device_select_next"}) {
    if (CControlUI* control = m_pm.FindControl(name)) control->SetEnabled(!locked);
  }
  if (!macroCapturePage_) return;
  if (CControlUI* profiles = macroCapturePage_->GetProfilePanel()) profiles->SetEnabled(!locked);
  if (CControlUI* keys = macroCapturePage_->GetKeyPanel()) keys->SetEnabled(!locked);
}

bool CMainWnd::IsHookMessage(uint32_t message) const {
  const auto& numbers = HookMessageNumbers();
  // Linear search through the hook message numbers; these go to the active page.
  return std::find(numbers.begin(), numbers.end(), message) != numbers.end();
}

// --- messages -------------------------------------------------------------------------------

ui::LResult CMainWnd::OnDestroy(uint32_t, ui::WParam, ui::LParam, bool& bHandled) {
  if (tray_) tray_->Delete();
  // The skin frame belongs under this window's title bar.
  if (ui::CWindowWnd* frame = ui::CWindowWnd::FindWindow(kSkinFrameClass, nullptr)) frame->SendMessage(WM_CLOSE);
  // Left unhandled, so the default destroy handling still runs.
  bHandled = false;
  return 0;
}

ui::LResult CMainWnd::HandleCustomMessage(uint32_t uMsg, ui::WParam wParam, ui::LParam lParam, bool& bHandled) {
  // Window, hover, registered, session, destroy and power messages are handled in every state.
  // Everything after the resumed_ check is dropped while the system is suspended. A registered
  // number of 0, one that was not registered, never matches.
  bHandled = false;
  const AppMessages& registered = RegisteredMessages();
  if (uMsg == ui::WM_SHOWWINDOW) {
    UpdatePicturesShown();
    return 0;
  }
  if (uMsg == WM_ACTIVATE) {
    // Activation sets both flags. While the window is active, mouse hover and leave are ignored.
    active_ = hover_ = wParam != 0;
    SetPagesHover(hover_);
    return 0;
  }
  if ((uMsg == WM_MOUSELEAVE || uMsg == WM_MOUSEHOVER) && !active_) {
    hover_ = uMsg == WM_MOUSEHOVER;
    SetPagesHover(hover_);
    return 0;
  }
  if (uMsg == registered.activateInstance && uMsg != 0) {
    RefreshNoDeviceNotice();
    RestoreAndRaise();
    return 0;
  }
  if (uMsg == registered.setWndRelay && uMsg != 0) {
    if (settingsWnd_ != kNoWindow) ui::CPaintManagerUI::GetLoop().Post(settingsWnd_, uMsg, wParam, lParam);
    return 0;
  }
  if (uMsg == registered.lightStatusSet && uMsg != 0) {
    if (wParam == 1) {
      // A status other than 0 or 1 keeps the old one, which is still reapplied.
      if (lParam == 0 || lParam == 1) lightStatus_ = static_cast<int>(lParam);
      ApplyLightStatus();
    }
    return 0;
  }
  if (uMsg == registered.worktoolQuery && uMsg != 0) {
    SendWorkToolAnswer();
    return 0;
  }
  // Ending is not held up by a suspended system.
  if (uMsg == WM_ENDSESSION || (uMsg == WM_TIMER && wParam == kTimerEndSession)) {
    if (uMsg == WM_TIMER) KillTimer(kTimerEndSession);
    // WM_ENDSESSION with wParam 0, an ending that was called off, does nothing. The retry timer
    // always tries again.
    if (uMsg == WM_TIMER || wParam != 0) EndSession();
    bHandled = true;
    return 0;
  }
  if (uMsg == WM_DESTROY) {
    StopWorkers();
    ui::CPaintManagerUI::GetLoop().PostQuit(0);
    bHandled = true;
    return 0;
  }
  if (uMsg == WM_POWERBROADCAST) {
    if (wParam == PBT_APMRESUMEAUTOMATIC) {
      resumed_ = true;
      ApplyLightStatus();
    } else if (wParam == PBT_APMSUSPEND) {
      resumed_ = false;
      // Suspending stops streaming on every page, while resuming reapplies the status only to the
      // pages that take it.
      for (CBrevinUSBDevice* page : pages_) page->SetStreamingAllowed(false);
    }
    return 0;
  }
  if (!resumed_) return 0;
  switch (uMsg) {
    case ui::WM_DPICHANGED:
      // The low 16 bits of wParam are the new DPI.
      m_pm.SetDPI(static_cast<int>(wParam & 0xFFFF));
      m_pm.ResetDPIAssets();
      CenterWindow();
      m_pm.NeedUpdate();
      return 0;
    case WM_DISPLAYCHANGE:
      displayChanged_ = true;
      ApplyDisplayScale();
      return 0;
    case WM_TIMER:
      // Timer ids of 0x10000 and above are not this window's and are ignored.
      if (wParam < 0x10000) OnTimer(wParam);
      return 0;
    case ui::WM_KEYDOWN:
    case ui::WM_SYSKEYDOWN:
    case WM_IGNORED_04C8:
    case WM_IGNORED_0C0D:
      // Key-downs are left unhandled for the default handling; the other two messages are
      // swallowed.
      bHandled = uMsg != ui::WM_KEYDOWN && uMsg != ui::WM_SYSKEYDOWN;
      return 0;
    case ui::WM_MENU_CLICK: {
      bHandled = true;
      // The message carries a heap-allocated command, which is owned and deleted here, also when
      // its name matches nothing.
      std::unique_ptr<ui::MenuCmd> cmd(reinterpret_cast<ui::MenuCmd*>(wParam));
      if (!cmd) return 0;
      const std::string name = cmd->szName.GetData();
      if (EqualsNoCase(name, "exit")) {
        Exit();
      } else if (EqualsNoCase(name, "about_menu")) {
        OpenAbout();
      } else if (EqualsNoCase(name, "setwnd_menu")) {
        OpenSettings(true);
      } else if (CBrevinUSBDevice* page = ActivePage(); page && !EqualsNoCase(name, "about_menu") &&
                                                       !EqualsNoCase(name, "setwnd_menu")) {
        // Every other menu of the program is the macro editor's row menu.
        page->OnMacroMenuCommand(name);
      }
      return 0;
    }
    case WM_TRAY_NOTIFY:
      // A left click toggles the window; a right click opens the menu a little later, from
      // OnTimer.
      if (static_cast<uint32_t>(lParam) == WM_LBUTTONUP) OnTrayClick();
      else if (static_cast<uint32_t>(lParam) == WM_RBUTTONUP) SetTimer(kTimerTrayMenu, kTrayMenuDelayMs);
      return 0;
    case WM_SHOW_SETTING_PROGRESS:
      if (CControlUI* progress = m_pm.FindControl("setting_progress")) progress->SetVisible(true);
      return 0;
    case WM_LANGUAGE_CHANGED:
      ApplyLanguage(static_cast<int>(wParam));
      for (CBrevinUSBDevice* page : pages_) page->RefreshLanguageTexts();
      return 0;
    case WM_DEVICE_ARRIVED:
      OnDeviceArrived(wParam);
      return 0;
    case WM_DEVICE_REMOVED:
      OnDeviceRemoved(wParam);
      return 0;
    case WM_OPEN_SETTINGS:
      OpenSettings(true);
      return 0;
    case WM_UPDATES_DONE:
      if (CControlUI* set = titleButtons_[8]) set->SetForeImage("");
      return 0;
    case UWM_HOOK_CONTROL:
      OnHookControl(wParam);
      return 0;
    default:
      break;
  }
  // Hook messages have no fixed case above, so they are matched here and go to the active page, if
  // there is one.
  if (IsHookMessage(uMsg)) {
    if (CBrevinUSBDevice* page = ActivePage()) page->OnHookMessage(uMsg, wParam, lParam);
    return 0;
  }
  return 0;
}

void CMainWnd::OnTimer(uintptr_t id) {
  // Killing the timer first makes each of these timers fire only once.
  KillTimer(id);
  switch (id) {
    case kTimerDisplayScale:
      ApplyDisplayScale();
      m_pm.Invalidate();
      break;
    case kTimerTrayMenu:
      ShowTrayMenu();
      break;
    case kTimerProfileSwitch:
      if (CBrevinUSBDevice* page = ActivePage()) page->SwitchToSelectedProfile();
      break;
    default:
      break;
  }
}

// --- notifications --------------------------------------------------------------------------

void CMainWnd::Notify(ui::TNotifyUI& msg) {
  if (msg.sType == ui::DUI_MSGTYPE_WINDOWINIT) {
    OnWindowInit();
    return;
  }
  if (!msg.pSender) return;
  // The route is found from the notification type and the sender's name, and its index goes along
  // with it. A window-wide action runs here, and a panel action goes to the page that owns the
  // sender.
  const std::optional<RoutedNotify> routed = FindNotifyRoute(msg.sType.view(), msg.pSender->GetName().view());
  if (!routed) return;
  if (const auto* action = std::get_if<MainAction>(&routed->route->target)) {
    OnMainAction(*action, routed->index);
  } else if (CBrevinUSBDevice* page = PageOwning(msg.pSender)) {
    page->OnPanelNotify(PanelNotify{std::get<PanelAction>(routed->route->target), routed->index, msg});
  }
}

// Walks up from the control through its parents. The first ancestor that is a page owns it, and
// controls outside every page fall back to the shown page.
CBrevinUSBDevice* CMainWnd::PageOwning(ui::CControlUI* control) {
  // A panel's control belongs to the page it sits on; controls outside every page (menus) act
  // on the page that is shown.
  for (ui::CControlUI* c = control; c; c = c->GetParent()) {
    for (CBrevinUSBDevice* page : pages_) {
      if (page == c) return page;
    }
  }
  return ActivePage();
}

void CMainWnd::OnMainAction(MainAction action, int index) {
  switch (action) {
    case MainAction::Ignore:
      break;
    case MainAction::CloseToTray:
      CloseAuxiliaryWindows();
      ShowWindow(false);
      break;
    case MainAction::HideWindow:
      ShowWindow(false);
      break;
    case MainAction::LightSwitch:
      ToggleLightSwitch();
      break;
    case MainAction::Minimise:
      SendMessage(ui::WM_SYSCOMMAND, ui::SC_MINIMIZE);
      break;
    case MainAction::Maximise:
      SendMessage(ui::WM_SYSCOMMAND, ui::SC_MAXIMIZE);
      break;
    case MainAction::Restore:
      SendMessage(ui::WM_SYSCOMMAND, ui::SC_RESTORE);
      break;
    case MainAction::ResetToDefaults:
      if (CBrevinUSBDevice* page = ActivePage()) {
        // Only a confirmation, answer 1, resets the page; cancelling leaves it as it was.
        if (ShowMessageBox(GetHWND(), "", "message_text_22", m_pm.GetDPI(), true, kMessageBoxConfirmCancel) == 1) {
          page->ResetToDefaults();
        }
      }
      break;
    case MainAction::SelectPrevious:
      SelectPrevious();
      break;
    case MainAction::SelectNext:
      SelectNext();
      break;
    case MainAction::SelectorChanged:
      OnSelectorSelectionChanged();
      break;
    case MainAction::DesktopSettings:
      OpenDesktopSettings(index);
      break;
    case MainAction::ProfileSwitchSoon:
      SetTimer(kTimerProfileSwitch, kProfileSwitchDelayMs);
      break;
    case MainAction::HookControl:
      // Sent through this window, so the hook is controlled by the same UWM_HOOK_CONTROL path that
      // other senders use.
      SendMessage(UWM_HOOK_CONTROL, static_cast<ui::WParam>(index));
      break;
    case MainAction::SameMode:
      // ActivePage may be null, and pages with no open channel are passed too; ApplySameMode sorts
      // these out.
      ApplySameMode(ActivePage(), pages_, *synchroniser_);
      break;
    case MainAction::OpenSettings:
      OpenSettings(false);
      break;
    case MainAction::ToggleSkinFrame:
      ToggleSkinFrame();
      break;
    case MainAction::DisplayChanged:
      // displayChanged_ is set by WM_DISPLAYCHANGE, so this rescales once after each display
      // change and ignores repeats.
      if (displayChanged_) {
        displayChanged_ = false;
        ApplyDisplayScale();
      }
      break;
  }
}

}  // namespace vantor
