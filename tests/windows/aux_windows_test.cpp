// The settings window, the skin frame and the about window over the main window, in-process.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ini_file.h"
#include "tests/app/app_test_util.h"
#include "ui/ui_label.h"
#include "windows/about_window.h"
#include "windows/auxiliary_window.h"
#include "windows/message_box.h"
#include "windows/model/settings_data.h"
#include "windows/model/skin_settings.h"
#include "windows/settings_window.h"
#include "windows/skin_frame.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;

// A FileChooser that replays queued answers in order, one per call, and records every request;
// once the queue is empty each call acts as a cancel.
class QueuedChooser final : public FileChooser {
 public:
  std::optional<std::string> Choose(const FileChooserRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
  }
  bool Available() override { return true; }
  // A nullopt entry stands for a cancelled dialog.
  std::deque<std::optional<std::string>> answers;
  std::vector<FileChooserRequest> requests;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Adds a file chooser fed from the test and a loop target that runs the test's callback inside an
// auxiliary window's loop.
class AuxWindowsTest : public app_test::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // Installed in SetUp, before any test calls Open(), so the windows opened later find this
    // chooser in the services.
    chooser = std::make_shared<QueuedChooser>();
    services.fileChooser = chooser;
    // Handles only kInside; wParam carries the window handle, and a window already gone by the
    // time the message arrives is skipped without running the callback.
    target = loop.AddTarget([this](uint32_t message, ui::WParam wParam, ui::LParam, bool& handled) {
      handled = message == kInside;
      if (handled && inside) {
        ui::CWindowWnd* w = ui::CWindowWnd::FromHandle(static_cast<WindowHandle>(wParam));
        if (w) inside(*w);
      }
      return ui::LResult{0};
    });
  }
  void TearDown() override {
    // The observers are cleared first, since their lambdas capture this fixture and must not be
    // called after it is torn down.
    SetAuxiliaryWindowObserver(nullptr);
    SetMessageBoxObserver(nullptr);
    loop.RemoveTarget(target);
    MainWindowFixture::TearDown();
  }

  // Runs f inside the loop of each modal auxiliary window that opens, once it is shown.
  void WhileOpen(std::function<void(ui::CWindowWnd&)> f) {
    inside = std::move(f);
    // Each auxiliary window that opens is counted, but the callback is posted only for modal
    // windows or windows other than the skin frame, so a non-modal skin frame never gets it;
    // posting defers it to the loop that runs while the window is up.
    SetAuxiliaryWindowObserver([this](ui::CWindowWnd& w) {
      ++opened;
      if (w.IsModal() || !ui::EqualsNoCase(w.GetClassName(), kSkinFrameClass)) loop.Post(target, kInside, w.GetHWND());
    });
  }

  void Click(ui::CControlUI* control) {
    ASSERT_NE(control, nullptr);
    // Sent through the control's own paint manager, so the window that owns the control handles
    // the click.
    control->GetManager()->SendNotify(control, ui::DUI_MSGTYPE_CLICK);
  }
  // Calls the main window's Notify directly with a hand-built click message, not going through a
  // paint manager.
  void ClickMain(const char* name) {
    ui::CControlUI* control = Control(name);
    ASSERT_NE(control, nullptr) << name;
    ui::TNotifyUI msg;
    msg.sType = ui::DUI_MSGTYPE_CLICK;
    msg.pSender = control;
    window->Notify(msg);
  }
  static ui::CControlUI* In(ui::CWindowWnd& w, const char* name) { return w.GetPaintManager()->FindControl(name); }
  // Counts windows by paint manager; a registered manager whose window has no live handle is not
  // counted, so a closed window reads as 0.
  static int OpenCount(const char* className) {
    int n = 0;
    for (ui::CPaintManagerUI* pm : ui::CPaintManagerUI::GetPaintManagers()) {
      if (pm->GetWindow() && pm->GetWindow()->GetHWND() != kNoWindow &&
          ui::EqualsNoCase(pm->GetWindow()->GetClassName(), className)) {
        ++n;
      }
    }
    return n;
  }
  fs::path DataFolder() const { return home.Root() / "data" / kApplicationName; }

  // A message id that only this fixture's target understands.
  static constexpr uint32_t kInside = 0x8060;
  std::shared_ptr<QueuedChooser> chooser;
  WindowHandle target = kNoWindow;
  std::function<void(ui::CWindowWnd&)> inside;
  // Windows seen by the observer since the test last reset it.
  int opened = 0;
};

// Every route opens its window once; a second request while it is open does nothing; the main
// window takes no input meanwhile and gets it back when the window closes.
TEST_F(AuxWindowsTest, EachRouteOpensOneWindowAndGivesTheMainWindowBackWhenItCloses) {
  Open();
  struct Case {
    const char* route;
    const char* className;
    std::function<void()> open;
  } cases[] = {
      {"setbtn", kSettingsWindowClass, [&] { ClickMain("setbtn"); }},
      {"setwnd_menu", kSettingsWindowClass, [&] { window->OpenSettings(true); }},
      {"WM_OPEN_SETTINGS", kSettingsWindowClass, [&] { window->SendMessage(WM_OPEN_SETTINGS); }},
      {"about_menu", kAboutWindowClass, [&] { window->OpenAbout(); }},
  };
  // Four ways of opening: two reach the settings window through the main window's methods or a
  // click, one through a sent message, and one opens the about window.
  for (const Case& c : cases) {
    opened = 0;
    bool checked = false;
    // The nested open call must neither create a second window nor fail; the close button then
    // ends the modal window.
    WhileOpen([&](ui::CWindowWnd& w) {
      EXPECT_TRUE(ui::EqualsNoCase(w.GetClassName(), c.className)) << c.route;
      EXPECT_FALSE(window->IsWindowEnabled()) << c.route;
      c.open();  // again, while it is open
      EXPECT_EQ(OpenCount(c.className), 1) << c.route;
      Click(In(w, "closebtn"));
      checked = true;
    });
    // Returns only after the modal window has closed, which is why checked, opened and the counts
    // can be read right after it.
    c.open();
    EXPECT_TRUE(checked) << c.route;
    EXPECT_EQ(opened, 1) << c.route;
    EXPECT_EQ(OpenCount(c.className), 0) << c.route;
    EXPECT_TRUE(window->IsWindowEnabled()) << c.route;
    // Once closed, the main window no longer holds a handle to either auxiliary window.
    EXPECT_EQ(window->SettingsWindow(), kNoWindow);
    EXPECT_EQ(window->AboutWindow(), kNoWindow);
  }
}

TEST_F(AuxWindowsTest, SettingsFromTheTitleBarSitBesideItsRightEndAtTheMainWindowsDpi) {
  Open();
  // Offsets scale by dpi/96: at 144 the settings window sits 45 pixels in from the main window's
  // right edge and 90 pixels below its top, versus 30 and 60 at 96.
  for (int dpi : {96, 144}) {
    ui::CPaintManagerUI::SetAllDPI(dpi);
    const ui::RECT main = window->GetWindowRect();
    WhileOpen([&](ui::CWindowWnd& w) {
      const ui::RECT rc = w.GetWindowRect();
      EXPECT_EQ(w.GetPaintManager()->GetDPI(), dpi);
      EXPECT_EQ(rc.Width(), kSettingsWidth * dpi / 96);
      EXPECT_EQ(main.right - rc.right, 30 * dpi / 96) << dpi;
      EXPECT_EQ(rc.top - main.top, 60 * dpi / 96) << dpi;
      w.Close(0);
    });
    // Opens the window; the callback checks its place and closes it, so the next DPI starts with
    // none open.
    ClickMain("setbtn");
  }
}

TEST_F(AuxWindowsTest, PickingALanguageRetextsEveryOpenWindowAndIsKept) {
  // As at a first start, where the choice is kept from then on.
  CreateSettingsKeyOnFirstStart(services.settings, DefaultDataFolder() + "Language.config", "C");
  Open();
  // Index of the German entry in the language combo box.
  const int german = 5;
  WhileOpen([&](ui::CWindowWnd& w) {
    auto* combo = static_cast<ui::CComboUI*>(In(w, "Language_combox_info")->GetInterface("Combo"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 16);
    EXPECT_EQ(combo->GetItemAt(german)->GetText(), "Deutsch");
    // Selecting fires the change at once: both the main caption and the settings caption must read
    // German before the window closes.
    combo->SelectItem(german, false, true);
    EXPECT_EQ(window->Language().CurrentIndex(), german);
    EXPECT_EQ(Control("app_caption")->GetText(), "VANTOR GAMING-MAUS-TREIBER");
    EXPECT_EQ(In(w, "setwnd_caption")->GetText(), "Einstellungen");
    w.Close(0);
  });
  ClickMain("setbtn");
  // Kept in the settings store: a new language controller (the next start) reads it back.
  LanguageController next(services.settings, DefaultDataFolder() + "Language.config");
  EXPECT_EQ(next.ReadSavedLanguage(), german);
}

TEST_F(AuxWindowsTest, TheUpdateButtonFollowsTheCheckedRows) {
  Open();
  WhileOpen([&](ui::CWindowWnd& w) {
    auto* list = static_cast<ui::CContainerUI*>(In(w, "device_update_list_info")->GetInterface("Container"));
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->GetCount(), 2);
    // Finds the check option inside a given row of the update list.
    auto check = [&](int row) {
      return static_cast<ui::COptionUI*>(
          w.GetPaintManager()->FindSubControlByName(list->GetItemAt(row), "check_name_select")->GetInterface("Option"));
    };
    ui::CControlUI* update = In(w, "update_fw_and_ap");
    struct Step {
      int row;
      bool selected;
      bool shown;
    } steps[] = {{0, true, true}, {1, true, true}, {0, false, true}, {1, false, false}};
    for (const Step& s : steps) {
      check(s.row)->Selected(s.selected, true);
      EXPECT_EQ(update->IsVisible(), s.shown) << s.row << s.selected;
      EXPECT_EQ(update->IsEnabled(), s.shown) << s.row << s.selected;
    }
    // The confirmation page and back; the hint goes away for good.
    check(0)->Selected(true, true);
    // The update button turns to the confirmation page (tab 1); OK returns to tab 0 and leaves the
    // button disabled.
    Click(update);
    auto* tabs = static_cast<ui::CTabLayoutUI*>(In(w, "get_update_tab_layout")->GetInterface("TabLayout"));
    EXPECT_EQ(tabs->GetCurSel(), 1);
    Click(In(w, "update_OK_btn"));
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_FALSE(update->IsEnabled());
    Click(In(w, "set_in_update_wnd_btn"));
    EXPECT_FALSE(In(w, "update_tishi_layout")->IsVisible());
    // This button closes the window, as the count of 0 after ClickMain shows.
    Click(In(w, "laterbtn"));
  });
  ClickMain("setbtn");
  EXPECT_EQ(OpenCount(kSettingsWindowClass), 0);
}

TEST_F(AuxWindowsTest, TheFirstOpeningStampsTheUpdateDate) {
  Open();
  const fs::path file = DataFolder() / kUpdateTimeFile;
  std::string shown;
  WhileOpen([&](ui::CWindowWnd& w) {
    // Read from the label while the window is open, since the window and its controls are gone
    // afterward.
    shown = In(w, "update_last_time_label")->GetText().str();
    w.Close(0);
  });
  ClickMain("setbtn");
  EXPECT_EQ(shown, TodayUpdateDate());
  ASSERT_TRUE(fs::exists(file));
  // An older date stays.
  std::ofstream(file) << "{\"updatelasttime\": {\"value\": \"2020-1-5\"}}";
  ClickMain("setbtn");
  EXPECT_EQ(shown, "2020-1-5");
  EXPECT_NE(ReadFile(file).find("2020-1-5"), std::string::npos);
}

TEST_F(AuxWindowsTest, AltF4OnAModalWindowEndsTheProgramAndCloseOnlyTheWindow) {
  Open();
  // The system close command on the modal window leaves a quit message for the main loop.
  WhileOpen([&](ui::CWindowWnd& w) { w.SendMessage(ui::WM_SYSCOMMAND, ui::SC_CLOSE); });
  window->OpenAbout();
  // The quit message waits for the program's own loop, which ends at once.
  EXPECT_EQ(loop.Run(), 0);
  WhileOpen([&](ui::CWindowWnd& w) { Click(In(w, "closebtn")); });
  window->OpenAbout();
  // A predicate that never holds with a 50 ms limit: false shows the loop ran to the limit, so the
  // close button posted no quit.
  EXPECT_FALSE(loop.RunUntil([] { return false; }, 50));  // no quit waiting: the loop runs on
}

TEST_F(AuxWindowsTest, TheAboutWindowShowsTheVersionLineTheBuildAndTheDataFolder) {
  Open();
  window->ApplyLanguage(1);  // English
  WhileOpen([&](ui::CWindowWnd& w) {
    EXPECT_EQ(In(w, "software_ver_label")->GetText(), "Software version: V0.1.0.0");
    const std::string build = In(w, "build_ver_label")->GetText().str();
    EXPECT_TRUE(build.starts_with("0.1.0")) << build;
    // The label must show the same folder path that ApplicationDataFolderPath() returns.
    EXPECT_EQ(In(w, "data_folder_label")->GetText(), ApplicationDataFolderPath());
    w.Close(0);
  });
  window->OpenAbout();
  // The version line is the given prefix followed by the version text.
  EXPECT_EQ(AboutVersionLine("Version "), "Version V0.1.0.0");
}

// --- the skin frame ---------------------------------------------------------------------------

class SkinFrameTest : public AuxWindowsTest {
 protected:
  // The open skin frame found by its class, or null when none is open.
  ui::CWindowWnd* Frame() { return ui::CWindowWnd::FindWindow(kSkinFrameClass, nullptr); }
  // The nth control with this name in the frame, counted in the order Collect visits them; nullptr
  // past the end, which ends the loop that gathers the presets.
  ui::CControlUI* Nth(const char* name, int n) {
    std::vector<ui::CControlUI*> found;
    Collect(Frame()->GetPaintManager()->GetRoot(), name, found);
    return n < static_cast<int>(found.size()) ? found[static_cast<size_t>(n)] : nullptr;
  }
  // Depth-first, each parent before its children; only controls that expose IContainer are
  // entered, and names match regardless of case.
  static void Collect(ui::CControlUI* c, const char* name, std::vector<ui::CControlUI*>& found) {
    if (ui::EqualsNoCase(c->GetName().GetData(), name)) found.push_back(c);
    if (auto* container = static_cast<ui::IContainerUI*>(c->GetInterface("IContainer"))) {
      for (int i = 0; i < container->GetCount(); ++i) Collect(container->GetItemAt(i), name, found);
    }
  }
  // Only the file part of the root's background description; an empty description gives an empty
  // name, as the colour case expects.
  std::string RootImage() { return ui::ParseImageDescription(Control("root")->GetBkImage().view()).file; }
  std::string Ini(const char* key) {
    return GetPrivateProfileString(kSkinIniSection, key, "-", (DataFolder() / kSkinIniFile).string());
  }
  // A blank PNG of the given size; only its dimensions matter to the tests.
  fs::path WritePng(const char* name, int w, int h) {
    const fs::path path = home.Root() / name;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    return path;
  }
};

TEST_F(SkinFrameTest, TheFrameHangsUnderItsButtonAndASecondClickClosesIt) {
  Open();
  ClickMain("skinbtn");
  ASSERT_NE(Frame(), nullptr);
  const ui::RECT button = Control("skinbtn")->GetPos();
  const ui::RECT main = window->GetWindowRect();
  const ui::RECT frame = Frame()->GetWindowRect();
  // Frame corners are in screen coordinates, so the button's place is offset by the main window's
  // origin: the frame's right edge meets the button's right edge and its top meets the button's
  // bottom.
  EXPECT_EQ(frame.right, main.left + button.right);
  EXPECT_EQ(frame.top, main.top + button.bottom);
  // A second click on the button closes the frame, and a third opens exactly one again.
  ClickMain("skinbtn");
  EXPECT_EQ(Frame(), nullptr);
  ClickMain("skinbtn");
  EXPECT_EQ(OpenCount(kSkinFrameClass), 1);
  // Losing the focus closes it, as does hiding the main window.
  Frame()->SendMessage(ui::WM_KILLFOCUS);
  // Polls the loop for up to a second for the frame to go.
  RunUntil([&] { return Frame() == nullptr; }, 1000);
  EXPECT_EQ(Frame(), nullptr);
  ClickMain("skinbtn");
  // The main window's close button hides it, which must take the frame with it.
  ClickMain("closebtn");
  EXPECT_EQ(Frame(), nullptr);
}

TEST_F(SkinFrameTest, EachChoiceReachesTheBackgroundAndMainIniKeepsIt) {
  Open();
  ClickMain("skinbtn");
  ui::CControlUI* root = Control("root");
  // A preset picture: the button's user data is the file, and choosing it clears any colour and
  // writes FLAGS 1.
  Click(Nth("skin_image_btn", 1));
  EXPECT_EQ(RootImage(), Nth("skin_image_btn", 1)->GetUserData().str());
  EXPECT_EQ(root->GetBkColor(), 0u);
  EXPECT_EQ(Ini("FLAGS"), "1");
  EXPECT_EQ(Ini("IMAGE"), RootImage());

  // The colour button switches the frame to its colour page, tab 1.
  Click(Nth("skin_color", 0));
  auto* tabs = static_cast<ui::CTabLayoutUI*>(Frame()->GetPaintManager()->FindControl("skin_tab")->GetInterface("TabLayout"));
  EXPECT_EQ(tabs->GetCurSel(), 1);
  ui::CControlUI* swatch = Nth("skin_color_btn", 3);
  Click(swatch);
  // A swatch sets the root to that swatch's colour, removes the image and writes FLAGS 2.
  EXPECT_EQ(root->GetBkColor(), swatch->GetBkColor());
  EXPECT_EQ(root->GetBkImage(), "");
  EXPECT_EQ(Ini("FLAGS"), "2");

  // Reset returns to the layout's own background with FLAGS 0.
  Click(Nth("skin_reset", 0));
  EXPECT_EQ(RootImage(), "common/background.png");
  EXPECT_EQ(root->GetBkColor(), 0u);
  EXPECT_EQ(Ini("FLAGS"), "0");
  EXPECT_EQ(Ini("IMAGE"), "common/background.png");
  EXPECT_NE(Frame(), nullptr) << "the frame stays open for more tries";
}

// The presets' pictures are decoded whole for their buttons; once the frame is gone, only the
// picture on show as the background stays decoded, and a background left behind is dropped.
TEST_F(SkinFrameTest, OnlyTheBackgroundOnShowKeepsItsPictureDecoded) {
  Open();
  ClickMain("skinbtn");
  std::vector<std::string> presets;
  // Gathers preset files until Nth runs out; at least three are needed for choosing 1 and 2 below.
  for (int i = 0; Nth("skin_image_btn", i); ++i) presets.push_back(Nth("skin_image_btn", i)->GetUserData().str());
  ASSERT_GE(presets.size(), 3u);
  // As the frame's buttons do when they paint.
  for (const std::string& picture : presets) ASSERT_NE(ui::CPaintManagerUI::GetImageEx(picture.c_str()), nullptr) << picture;

  Click(Nth("skin_image_btn", 1));
  Click(Nth("skin_image_btn", 2));
  ClickMain("skinbtn");  // closes the frame
  ASSERT_EQ(Frame(), nullptr);
  // After choosing 1 and then 2 and closing the frame, only preset 2, the background on show, may
  // still be decoded.
  for (size_t i = 0; i < presets.size(); ++i) {
    EXPECT_EQ(ui::CPaintManagerUI::IsImageLoaded(presets[i].c_str()), i == 2) << presets[i];
  }
  EXPECT_EQ(RootImage(), presets[2]);

  // A colour leaves no picture decoded.
  ClickMain("skinbtn");
  Click(Nth("skin_color", 0));
  Click(Nth("skin_color_btn", 3));
  ClickMain("skinbtn");
  for (const std::string& picture : presets) EXPECT_FALSE(ui::CPaintManagerUI::IsImageLoaded(picture.c_str())) << picture;
}

TEST_F(SkinFrameTest, AnOwnPictureIsScaledEvenlyAndABadOneChangesNothing) {
  Open();
  ClickMain("skinbtn");
  Click(Nth("skin_image_btn", 0));
  // Baselines taken after choosing preset 0: each failed choice below must leave the background
  // and main.ini exactly as they are here.
  const std::string before = Control("root")->GetBkImage().str();
  const std::string iniBefore = ReadFile(DataFolder() / kSkinIniFile);

  std::ofstream(home.Root() / "text.png") << "this is no picture, whatever its name says";
  const fs::path broken = home.Root() / "broken.png";
  {
    std::string bytes = ReadFile(WritePng("tmp.png", 40, 40));
    // The first 40 bytes of a valid PNG: its signature and header, with no image data.
    std::ofstream(broken, std::ios::binary) << bytes.substr(0, 40);  // a header, no pixels
  }
  // Cancel, a missing file, text with a PNG name, a truncated PNG and a folder; each case must
  // show the named message or, for a cancel, none.
  struct Case {
    std::optional<std::string> chosen;
    const char* message;  // nullptr: no message
  } cases[] = {
      {std::nullopt, nullptr},  // cancelled
      {(home.Root() / "gone.png").string(), "skin_picture_missing"},
      {(home.Root() / "text.png").string(), "skin_picture_not_png"},
      {broken.string(), "skin_picture_not_png"},
      {home.Root().string(), "skin_picture_missing"},
  };
  for (const Case& c : cases) {
    std::string said;
    // Records the message box's text and closes it; said stays empty when no box appears.
    SetMessageBoxObserver([&](CMsgWnd& box) {
      said = box.GetMessageText().str();
      box.Close(1);
    });
    // One queued answer per click, consumed by that click's file chooser call.
    chooser->answers.push_back(c.chosen);
    Click(Nth("skin_Custom", 0));
    EXPECT_EQ(said, c.message ? c.message : "") << c.chosen.value_or("cancel");
    EXPECT_EQ(Control("root")->GetBkImage(), before) << c.chosen.value_or("cancel");
    EXPECT_EQ(ReadFile(DataFolder() / kSkinIniFile), iniBefore);
  }
  ASSERT_FALSE(chooser->requests.empty());
  // The last chooser request must filter for PNG files first.
  EXPECT_EQ(chooser->requests.back().filters.front().patterns.front(), "*.png");

  // A square picture behind a 1000 x 640 window: its middle band, never stretched.
  const fs::path square = WritePng("square.png", 500, 500);
  chooser->answers.push_back(square.string());
  Click(Nth("skin_Custom", 0));
  const ui::TDrawInfo drawn = ui::ParseImageDescription(Control("root")->GetBkImage().view());
  EXPECT_EQ(drawn.file, square.string());
  ASSERT_TRUE(drawn.hasSource);
  EXPECT_EQ(drawn.source.Width(), 500);
  EXPECT_NEAR(double(drawn.source.Width()) / drawn.source.Height(), 1000.0 / 640.0, 0.02);
  // An own picture is kept as FLAGS 3 with its full path.
  EXPECT_EQ(Ini("FLAGS"), "3");
  EXPECT_EQ(Ini("IMAGE"), square.string());
}

TEST_F(SkinFrameTest, TheNextStartShowsTheKeptBackground) {
  const std::string ini = (DataFolder() / kSkinIniFile).string();
  // Created by hand because the ini file is written before any window has run.
  fs::create_directories(DataFolder());
  const std::string picture = WritePng("mine.png", 300, 200).string();
  // Values written to main.ini before a start, with the background image and colour that start
  // must show.
  struct Case {
    std::vector<std::pair<const char*, std::string>> values;
    std::string image;
    uint32_t colour;
  } cases[] = {
      {{{"FLAGS", "1"}, {"IMAGE", "bg/grid.png"}}, "bg/grid.png", 0},
      {{{"FLAGS", "2"}, {"COLOR", "0xFF13261F"}}, "", 0xFF13261F},
      {{{"FLAGS", "3"}, {"IMAGE", picture}}, picture, 0},
      {{{"FLAGS", "3"}, {"IMAGE", "/nowhere/gone.png"}}, "common/background.png", 0xFF121419},  // the layout's
      {{{"FLAGS", "0"}, {"IMAGE", "common/background.png"}}, "common/background.png", 0xFF121419},
  };
  for (const Case& c : cases) {
    // Removed first so keys from a previous case, such as COLOR, do not remain in the file.
    fs::remove(ini);
    for (const auto& [key, value] : c.values) ASSERT_TRUE(WritePrivateProfileString(kSkinIniSection, key, value, ini));
    Open();
    // Every case has two entries, so the second value labels the failure.
    EXPECT_EQ(RootImage(), c.image) << c.values[1].second;
    EXPECT_EQ(Control("root")->GetBkColor(), c.colour) << c.values[1].second;
    window->DestroyWindow();
    window.reset();
    // Draining the quit message here keeps it from ending a later case's wait at once.
    loop.Run();  // the quit message the main window leaves when it goes
  }
}

}  // namespace
}  // namespace vantor
