// ui-preview: opens any layout file of the skin in a window, or renders it to a PNG without a
// display, so that a layout can be checked without the program.
//
//   ui-preview LAYOUT.xml [--lang FILE] [--dpi N] [--skin DIR] [--size WxH]
//                         [--hover NAME] [--press NAME] [--focus NAME] [--open NAME]
//                         [--screenshot OUT.png]
//
// --hover, --press, --focus and --open put a named control into that state before the picture
// is taken (--open clicks it: a combo shows its list). In a window, notifications are printed.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/message_loop.h"
#include "controls/custom_controls.h"
#include "ui/ui.h"

namespace {

using namespace vantor::ui;
namespace fs = std::filesystem;

// Filled by ParseArgs. A width and height of 0 keep the 800x600 the window is created with, and
// the actions keep their command-line order because RunPreview replays them in that order.
struct Options {
  std::string layout;
  std::string lang;
  std::string skin;
  std::string screenshot;
  int dpi = 96;
  int width = 0;
  int height = 0;
  // The kind is the option with its two leading dashes removed ("--hover" becomes "hover"), which
  // is the text Act compares against.
  std::vector<std::pair<std::string, std::string>> actions;  // (kind, control name)
};

void Usage() {
  std::fprintf(stderr,
               "usage: ui-preview LAYOUT.xml [--lang FILE] [--dpi N] [--skin DIR] [--size WxH]\n"
               "                  [--hover NAME] [--press NAME] [--focus NAME] [--open NAME]\n"
               "                  [--screenshot OUT.png]\n");
}

// Walks the arguments once. It fails on an option missing its value, an unknown option, a second
// positional argument, a bad --dpi or --size, or no layout at all. RunPreview then prints the
// usage and exits with 2.
bool ParseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves i past the value it takes, so the loop never reads that value again as an argument. It
    // returns false when the option is the last argument.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--lang") {
      if (!value(&o->lang)) return false;
    } else if (arg == "--skin") {
      if (!value(&o->skin)) return false;
    } else if (arg == "--screenshot") {
      if (!value(&o->screenshot)) return false;
    } else if (arg == "--dpi") {
      if (!value(&v)) return false;
      // atoi gives 0 for text that is not a number, and 0 fails the range check below, so "--dpi
      // abc" is rejected.
      o->dpi = std::atoi(v.c_str());
      if (o->dpi < 48 || o->dpi > 192) {
        std::fprintf(stderr, "ui-preview: --dpi takes 48 to 192\n");
        return false;
      }
    } else if (arg == "--size") {
      // Both numbers must be read. "1024x768" gives 1024 and 768, while "1024" alone makes sscanf
      // return 1 and fails, as do zero or negative sizes.
      if (!value(&v) || std::sscanf(v.c_str(), "%dx%d", &o->width, &o->height) != 2 || o->width <= 0 || o->height <= 0) {
        std::fprintf(stderr, "ui-preview: --size takes WIDTHxHEIGHT\n");
        return false;
      }
    } else if (arg == "--hover" || arg == "--press" || arg == "--focus" || arg == "--open") {
      if (!value(&v)) return false;
      o->actions.emplace_back(arg.substr(2), v);
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "ui-preview: unknown option %s\n", arg.c_str());
      return false;
    } else if (o->layout.empty()) {
      o->layout = arg;
    } else {
      return false;
    }
  }
  return !o->layout.empty();
}

// Loads layout_ as its skin file. quiet_ is set in headless mode, so a screenshot run prints no
// notifications.
class PreviewWindow : public WindowImplBase {
 public:
  PreviewWindow(std::string layout, bool quiet) : layout_(std::move(layout)), quiet_(quiet) {}
  CDuiString GetSkinFile() override { return layout_.c_str(); }
  const char* GetWindowClassName() const override { return "UiPreview"; }
  CPaintManagerUI& PM() { return m_pm; }

  // Prints every notification except "timer" ones, which would flood the output. It also handles
  // clicks on "closebtn" and "minbtn", matched in any case, so the layout's caption buttons work
  // in the preview.
  void Notify(TNotifyUI& msg) override {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (!quiet_ && msg.sType != "timer") {
      std::printf("%s %s wParam=%lu lParam=%ld\n", msg.sType.GetData(), name.GetData(),
                  static_cast<unsigned long>(msg.wParam), static_cast<long>(msg.lParam));
      std::fflush(stdout);
    }
    if (msg.sType == "click") {
      if (name.CompareNoCase("closebtn") == 0) Close(0);
      else if (name.CompareNoCase("minbtn") == 0) SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    }
  }
  // A WM_MENU_CLICK carries a MenuCmd pointer in wParam, and the unique_ptr deletes it when this
  // function returns. Every other message is left unhandled.
  LResult HandleCustomMessage(uint32_t msg, WParam wParam, LParam, bool& handled) override {
    handled = false;
    if (msg == vantor::ui::WM_MENU_CLICK) {
      std::unique_ptr<MenuCmd> cmd(reinterpret_cast<MenuCmd*>(wParam));
      if (!quiet_) std::printf("menu %s\n", cmd->szName.GetData());
      handled = true;
    }
    return 0;
  }
  // Closing the window ends loop.Run() in RunPreview, which lets the window scope finish.
  void OnFinalMessage(WindowHandle) override { CPaintManagerUI::GetLoop().PostQuit(0); }

 private:
  std::string layout_;
  bool quiet_;
};

// The folder of the running executable, read through /proc/self/exe. When that link cannot be
// read, it falls back to the working directory.
fs::path ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

// Puts a control into a state by sending the pointer messages a user would cause.
bool Act(PreviewWindow& window, const std::string& kind, const std::string& name) {
  CControlUI* control = window.PM().FindControl(name.c_str());
  if (!control) {
    std::fprintf(stderr, "ui-preview: no control named %s\n", name.c_str());
    return false;
  }
  if (kind == "focus") {
    control->SetFocus();
    return true;
  }
  // The position is only meaningful after layout, which is why RunPreview drains the loop after
  // ShowWindow before calling Act. For a rect of 10,20,110,60 the pointer goes to (60,40).
  const RECT& rc = control->GetPos();
  const LParam at = MakeLParam((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  // The move alone gives hover. "press" adds a button-down, and "open" adds the button-up as well,
  // completing a click. "focus" returned above without any pointer messages.
  window.SendMessage(WM_MOUSEMOVE, 0, at);
  if (kind == "press" || kind == "open") window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (kind == "open") window.SendMessage(WM_LBUTTONUP, 0, at);
  return true;
}

// Returns 2 for a bad command line, layout path or text table. It returns 1 for a broken layout,
// no display, a failed window or screenshot, or an unknown control name, and 0 otherwise.
int RunPreview(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, &o)) {
    Usage();
    return 2;
  }
  std::error_code ec;
  const fs::path layout = fs::absolute(o.layout, ec);
  if (!fs::is_regular_file(layout, ec)) {
    std::fprintf(stderr, "ui-preview: %s: no such layout file\n", o.layout.c_str());
    return 2;
  }
  // Without --skin, the folder holding the layout is the resource folder.
  const fs::path skin = o.skin.empty() ? layout.parent_path() : fs::absolute(o.skin, ec);
  CPaintManagerUI::SetInstancePath(ProgramFolder().c_str());
  CPaintManagerUI::SetResourcePath(skin.c_str());
  CResourceManager* res = CResourceManager::GetInstance();
  if (fs::exists(skin / "res.xml")) res->LoadResource("res.xml");
  // Fonts are taken from a "Font" folder beside the program and from one beside the skin folder,
  // when each exists.
  for (const fs::path& fonts : {ProgramFolder() / "Font", skin.parent_path() / "Font"}) {
    if (fs::is_directory(fonts, ec)) CResourceManager::LoadFontFolder(fonts.string());
  }
  if (!o.lang.empty()) {
    const fs::path lang = fs::absolute(o.lang, ec);
    if (!res->LoadLanguage(lang.c_str())) {
      std::fprintf(stderr, "ui-preview: %s: not a text table\n", o.lang.c_str());
      return 2;
    }
    // The language is named after the file's stem: "texts/fr.lang" becomes "fr".
    res->SetLanguage(lang.stem().c_str());
  }
  // Registered before any layout is built, so the probe below already knows the custom control
  // types.
  vantor::RegisterCustomControls();

  vantor::MessageLoop loop;
  CPaintManagerUI::SetMessageLoop(&loop);
  const fs::path relative = fs::relative(layout, skin, ec);
  // The layout is named relative to the skin when it lies inside it. With skin /a/skin,
  // /a/skin/dlg/x.xml becomes "dlg/x.xml", while /a/other/x.xml gives "../other/x.xml", which
  // starts with "..", so the absolute path is used.
  const std::string layoutName = ec || relative.empty() || relative.native().rfind("..", 0) == 0 ? layout.string() : relative.string();
  {
    // Check the layout first, so that a broken file is reported instead of shown empty.
    CPaintManagerUI probe;
    // The probe uses its own paint manager, and its tree is deleted right after the check, so
    // nothing from it reaches the window.
    CDialogBuilder builder;
    CControlUI* root = builder.Create(layoutName.c_str(), nullptr, nullptr, &probe);
    if (!root) {
      std::fprintf(stderr, "ui-preview: %s\n", builder.GetLastError().c_str());
      return 1;
    }
    delete root;
  }

  const bool headless = !o.screenshot.empty();
  // Only a window run needs a display; a screenshot run skips InitDisplay.
  if (!headless && !CWindowWnd::InitDisplay()) {
    std::fprintf(stderr, "ui-preview: no display; use --screenshot to render without one\n");
    return 1;
  }
  {
    // The window lives in its own scope, so it is destroyed before main releases the shared images
    // and fonts.
    PreviewWindow window(layoutName, headless);
    if (!window.Create(vantor::kNoWindow, layout.filename().c_str(), UI_WNDSTYLE_DIALOG, 0, 0, 0, 800, 600)) {
      std::fprintf(stderr, "ui-preview: the window could not be created\n");
      return 1;
    }
    if (o.width > 0) window.ResizeClient(o.width, o.height);
    window.PM().SetDPI(o.dpi);
    window.CenterWindow();
    window.ShowWindow();
    // Drains pending work so the layout is placed before any action reads control positions.
    loop.RunPending();
    for (const auto& [kind, name] : o.actions) {
      if (!Act(window, kind, name)) return 1;
      // Each action is processed before the next, so "--hover a --press b" reaches b after a's
      // hover has been handled.
      loop.RunPending();
    }
    if (headless) {
      loop.RunPending();
      const bool ok = window.PM().RenderToPng(o.screenshot.c_str());
      if (!ok) std::fprintf(stderr, "ui-preview: cannot write %s\n", o.screenshot.c_str());
      // Destroying the window and draining the loop delivers OnFinalMessage before returning.
      window.DestroyWindow();
      loop.RunPending();
      return ok ? 0 : 1;
    }
    loop.Run();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Cleanup below runs whatever the status, after every window from RunPreview is gone.
  const int status = RunPreview(argc, argv);
  // Images and fonts are cached for the whole run; give them back so that nothing is left over.
  CPaintManagerUI::RemoveAllImages();
  CPaintManagerUI::RemoveAllSharedFonts();
  CResourceManager::GetInstance()->Release();
  CWindowWnd::ShutdownDisplay();
  return status;
}
