/*
 * Runs the background picker popup, which creates itself in its constructor. Each choice is
 * broadcast through SkinObserver to the windows that show it and written to the ini file, and the
 * popup closes when it loses focus. ToggleSkinFrame opens a frame, or closes the one already open.
 * After its final message the frame deletes itself, but the busy_ counter delays that while the
 * constructor or a click handler is still running, because a message box inside a handler lets the
 * window end beneath it.
 */
#include "windows/skin_frame.h"

#include <filesystem>

#include "base/debug_trace.h"
#include "base/folders.h"
#include "platform/ini_file.h"
#include "ui/ui_container.h"
#include "ui/ui_manager.h"
#include "windows/auxiliary_window.h"
#include "windows/message_box.h"
#include "windows/model/settings_data.h"

namespace vantor {

namespace {

bool Is(const ui::CDuiString& name, const char* wanted) { return ui::EqualsNoCase(name.GetData(), wanted); }

}  // namespace

// Maps each failed check to a text id for the message box. Ok goes on to a full load, and a
// picture the paint manager cannot load is reported as not a PNG.
std::optional<const char*> PictureProblem(const std::string& path) {
  switch (CheckPicture(path).status) {
    case PictureStatus::Ok:
      break;
    case PictureStatus::Missing:
      return "skin_picture_missing";
    case PictureStatus::Unreadable:
      return "skin_picture_unreadable";
    case PictureStatus::NotAnImage:
      return "skin_picture_not_png";
    case PictureStatus::TooLarge:
      return "skin_picture_too_large";
  }
  // The header is a PNG's; the pixels must decode too.
  if (!ui::CPaintManagerUI::GetImageEx(path.c_str())) return "skin_picture_not_png";
  return std::nullopt;
}

std::optional<SkinChangedParam> KeptSkinChoice(const std::string& iniPath) {
  // Missing keys read as empty strings, which SkinChoiceFromIni treats as no choice.
  return SkinChoiceFromIni(GetPrivateProfileString(kSkinIniSection, "FLAGS", "", iniPath),
                           GetPrivateProfileString(kSkinIniSection, "IMAGE", "", iniPath),
                           GetPrivateProfileString(kSkinIniSection, "COLOR", "", iniPath));
}

std::string BackgroundImageDescription(const std::string& image, int width, int height) {
  // A picture that cannot be loaded gives an empty description.
  const ui::TImageInfo* info = ui::CPaintManagerUI::GetImageEx(image.c_str());
  if (!info) return "";
  // The description quotes the file; a name holding both quote marks cannot be quoted.
  const bool hasSingle = image.find('\'') != std::string::npos;
  const bool hasDouble = image.find('"') != std::string::npos;
  if (hasSingle && hasDouble) return "";
  // Single quotes by default; a name holding a single quote is wrapped in double quotes, so
  // it's.png becomes file="it's.png".
  const char quote = hasSingle ? '"' : '\'';
  const PictureCrop crop = CoverCrop(info->width, info->height, width, height);
  return std::string("file=") + quote + image + quote + " source='" + std::to_string(crop.left) + "," +
         std::to_string(crop.top) + "," + std::to_string(crop.right) + "," + std::to_string(crop.bottom) + "'";
}

CSkinFrame::CSkinFrame(ui::WindowHandle owner, ui::CControlUI* anchor, SkinFrameServices services)
    : owner_(owner), anchor_(anchor), services_(std::move(services)) {
  // An empty ini path means main.ini in the application data folder.
  if (services_.iniPath.empty()) services_.iniPath = ApplicationDataFolder() + kSkinIniFile;
  // A window that fails while it is made is gone before Create returns; its maker deletes it.
  ++busy_;
  const bool created =
      Create(kNoWindow, "skinframe", ui::WS_POPUP, ui::WS_EX_NOACTIVATE | ui::WS_EX_TOPMOST | ui::WS_EX_TOOLWINDOW);
  // While busy_ is raised, a final message during Create only sets finished_, and ToggleSkinFrame
  // deletes the frame after checking IsCreated.
  --busy_;
  if (!created) return;
  // The DPI is set after creation; a value outside the accepted ones becomes 96.
  m_pm.SetDPI(IsAcceptedDpi(services_.dpi) ? services_.dpi : 96);
  for (ui::CControlUI* preset : m_pm.FindSubControlsByClass(m_pm.GetRoot(), "ButtonUI")) {
    // The preset buttons' background images are remembered so OnFinalMessage can release them.
    if (Is(preset->GetName(), "skin_image_btn")) presetPictures_.push_back(preset->GetBkImage().str());
  }
  Place();
}

const char* CSkinFrame::GetWindowClassName() const { return kSkinFrameClass; }

void CSkinFrame::Place() {
  ui::CWindowWnd* owner = ui::CWindowWnd::FromHandle(owner_);
  // Without a live owner or an anchor, the frame stays where Create put it.
  if (!owner || !anchor_) return;
  // The frame's right edge under the button's right edge, its top at the button's bottom.
  const ui::RECT button = anchor_->GetPos();
  const ui::RECT frame = GetWindowRect();
  const ui::RECT main = owner->GetWindowRect();
  MoveWindow(main.left + button.right - frame.Width(), main.top + button.bottom);
}

void CSkinFrame::ShowTab(int page) {
  ui::CControlUI* control = m_pm.FindControl("skin_tab");
  // Does nothing when skin_tab is absent or is not a tab layout.
  if (auto* tabs = control ? static_cast<ui::CTabLayoutUI*>(control->GetInterface("TabLayout")) : nullptr) {
    tabs->SelectItem(page);
  }
}

void CSkinFrame::Keep(SkinFlag flag, const SkinChangedParam& choice) {
  for (const SkinIniValue& v : SkinIniValues(flag, choice)) {
    // Stops at the first failed write, so FLAGS may be written without its IMAGE or COLOR.
    if (!WritePrivateProfileString(kSkinIniSection, v.key, v.value, services_.iniPath)) {
      DebugTrace("skin frame: cannot write " + services_.iniPath);
      return;
    }
  }
}

void CSkinFrame::ChooseOwnPicture() {
  if (!services_.choosePicture) return;
  std::optional<std::string> path = services_.choosePicture();
  if (!path) return;  // cancelled: the background stays
  // Kept and shown by its full path: a relative one would be taken as a skin resource.
  std::error_code ec;
  // When absolute fails, the path is used as returned; otherwise it is made absolute and
  // normalised, so pics/../a.png becomes a.png in the current folder.
  if (const std::filesystem::path full = std::filesystem::absolute(*path, ec); !ec) path = full.lexically_normal().string();
  if (const std::optional<const char*> problem = PictureProblem(*path)) {
    const ui::CWindowWnd* owner = ui::CWindowWnd::FromHandle(owner_);
    // The box goes over the owner only while the owner window still exists; problem is a text id,
    // and the empty title keeps the layout's.
    ShowMessageBox(owner ? owner_ : kNoWindow, "", *problem, m_pm.GetDPI(), true, kMessageBoxConfirmOnly);
    return;
  }
  const SkinChangedParam choice{false, 0, *path};
  // The broadcast comes first, so windows show the picture even when the ini write fails.
  SkinObserver().Broadcast(choice);
  Keep(SkinFlag::Picture, choice);
}

void CSkinFrame::Notify(ui::TNotifyUI& msg) {
  if (msg.sType != ui::DUI_MSGTYPE_CLICK || !msg.pSender) return;
  // busy_ stays raised for the whole handler, so a window ended meanwhile is deleted only at the
  // decrement below.
  ++busy_;
  const ui::CDuiString name = msg.pSender->GetName();
  if (Is(name, "skin_image_btn")) {
    // A preset's resource name comes from its user data, not from its background image.
    const SkinChangedParam choice{false, 0, msg.pSender->GetUserData().str()};
    SkinObserver().Broadcast(choice);
    Keep(SkinFlag::Preset, choice);
  } else if (Is(name, "skin_color_btn")) {
    // The colour button's own background colour is the chosen colour.
    const SkinChangedParam choice{true, msg.pSender->GetBkColor(), {}};
    SkinObserver().Broadcast(choice);
    Keep(SkinFlag::Colour, choice);
  } else if (Is(name, "skin_color")) {
    ShowTab(1);
  } else if (Is(name, "skin_image")) {
    ShowTab(0);
  } else if (Is(name, "skin_reset")) {
    // Reset shows the default image now and stores FLAGS 0, which the next start reads as no
    // choice.
    const SkinChangedParam choice{false, 0, kDefaultBackground};
    SkinObserver().Broadcast(choice);
    Keep(SkinFlag::Default, choice);
  } else if (Is(name, "skin_Custom")) {
    ChooseOwnPicture();
  }
  // Deletes only when this is the outermost handler and the window has finished; no member may be
  // used after this line.
  if (--busy_ == 0 && finished_) delete this;
}

ui::LResult CSkinFrame::HandleCustomMessage(uint32_t uMsg, ui::WParam wParam, ui::LParam lParam, bool& bHandled) {
  (void)wParam;
  (void)lParam;
  // Losing focus closes the popup, which leads to OnFinalMessage.
  if (uMsg == ui::WM_KILLFOCUS) {
    Close(0);
    bHandled = true;
    return 0;
  }
  bHandled = false;
  return 0;
}

void CSkinFrame::OnFinalMessage(ui::WindowHandle hWnd) {
  // The presets' pictures were decoded whole (about 5.6 MB each) for their small buttons: once
  // the frame is gone, only the background on show needs its picture.
  const std::optional<SkinChangedParam> kept = KeptSkinChoice(services_.iniPath);
  // The picture on show is the stored one: the default image when nothing valid is stored, none
  // for a colour.
  const std::string onShow = !kept ? std::string(kDefaultBackground) : kept->useColour ? std::string() : kept->image;
  for (const std::string& picture : presetPictures_) {
    // Every preset picture except the one on show is released.
    if (picture != onShow) ui::CPaintManagerUI::ReleaseImage(picture.c_str());
  }
  ui::WindowImplBase::OnFinalMessage(hWnd);
  // A handler that is still running (waiting for a message box) deletes the frame when it ends.
  if (busy_ > 0) finished_ = true;
  else delete this;
}

void ToggleSkinFrame(ui::WindowHandle owner, ui::CControlUI* anchor, SkinFrameServices services) {
  // A frame that is already open, found by its class, gets WM_CLOSE, so a second click on the
  // button closes it.
  if (ui::CWindowWnd* open = ui::CWindowWnd::FindWindow(kSkinFrameClass, nullptr)) {
    open->SendMessage(WM_CLOSE, 0);
    return;
  }
  auto* frame = new CSkinFrame(owner, anchor, std::move(services));
  // A frame whose Create failed is deleted here; because busy_ was raised, its final message did
  // not delete it.
  if (!frame->IsCreated()) {
    delete frame;
    return;
  }
  NotifyAuxiliaryWindowReady(*frame);
  frame->ShowWindow(true, false);
}

}  // namespace vantor
