// The gallery skin: its pictures are the output of gallery_art.cpp, it holds every control of
// the toolkit and of the program, nothing spills out of its parent at 96 or 144 DPI, and its
// screenshots (normal, pointer states, open drop-down and menu, tool tip, another language)
// are written to the build folder for people to look at.

#include <cairo.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "controls/custom_controls.h"
#include "gallery_art.h"
#include "ui_test_util.h"

namespace vantor::ui::test {
namespace {

namespace fs = std::filesystem;

const fs::path kGallery = fs::path(VANTOR_SOURCE_DIR) / "skin" / "gallery";
const fs::path kShots = fs::path(VANTOR_BINARY_DIR) / "ui-gallery";

// Compares two PNG files pixel by pixel. It returns true only if both load, have the same size and
// every row matches. Otherwise *why gets the first reason found, and both surfaces are destroyed
// on every path.
bool SamePixels(const fs::path& a, const fs::path& b, std::string* why) {
  cairo_surface_t* sa = cairo_image_surface_create_from_png(a.c_str());
  cairo_surface_t* sb = cairo_image_surface_create_from_png(b.c_str());
  // cairo gives back an error surface rather than null when a file is missing or unreadable, so
  // checking the status is how a bad file is caught.
  bool same = cairo_surface_status(sa) == CAIRO_STATUS_SUCCESS && cairo_surface_status(sb) == CAIRO_STATUS_SUCCESS;
  if (!same) *why = "cannot read";
  if (same && (cairo_image_surface_get_width(sa) != cairo_image_surface_get_width(sb) ||
               cairo_image_surface_get_height(sa) != cairo_image_surface_get_height(sb))) {
    same = false;
    *why = "sizes differ";
  }
  if (same) {
    for (int y = 0; same && y < cairo_image_surface_get_height(sa); ++y) {
      // Each row is found through its own stride, and only width*4 bytes of it are compared, so
      // any padding cairo adds at the end of a row is never compared.
      const auto* ra = cairo_image_surface_get_data(sa) + y * cairo_image_surface_get_stride(sa);
      const auto* rb = cairo_image_surface_get_data(sb) + y * cairo_image_surface_get_stride(sb);
      if (std::memcmp(ra, rb, static_cast<size_t>(cairo_image_surface_get_width(sa)) * 4) != 0) {
        same = false;
        *why = "pixels differ in row " + std::to_string(y);
      }
    }
  }
  cairo_surface_destroy(sa);
  cairo_surface_destroy(sb);
  return same;
}

// If VANTOR_UPDATE_GALLERY_ART is set, the pictures are redrawn straight into the skin and the
// test is skipped. Otherwise they are drawn into a scratch folder, and each one must match its
// committed copy.
TEST(GalleryArt, TheCommittedPicturesAreWhatTheCodeDraws) {
  if (std::getenv("VANTOR_UPDATE_GALLERY_ART")) {
    DrawGalleryArt(kGallery / "images");
    GTEST_SKIP() << "pictures rewritten into " << (kGallery / "images");
  }
  // The process id in the folder name stops test runs of different processes from sharing one
  // scratch folder.
  const fs::path scratch = fs::temp_directory_path() / ("vantor_gallery_art_" + std::to_string(::getpid()));
  for (const std::string& name : DrawGalleryArt(scratch)) {
    std::string why;
    EXPECT_TRUE(SamePixels(scratch / name, kGallery / "images" / name, &why))
        << name << ": " << why << " (VANTOR_UPDATE_GALLERY_ART=1 rewrites the committed pictures)";
    // Each committed picture must also stay under 512 KiB (524288 bytes).
    EXPECT_LT(fs::file_size(kGallery / "images" / name), 512u * 1024u);
  }
  // A failed EXPECT does not leave the loop, so the scratch folder is removed even when pictures
  // differ.
  fs::remove_all(scratch);
}

// Window built from gallery.xml under the resource path set in SetUp; PM gives the tests its paint
// manager.
class GalleryWindow : public WindowImplBase {
 public:
  CDuiString GetSkinFile() override { return "gallery.xml"; }
  const char* GetWindowClassName() const override { return "Gallery"; }
  // A menu choice arrives as WM_MENU_CLICK, with a heap MenuCmd in wParam that the receiver owns.
  // This window only deletes it, so the menu opened for a screenshot leaves nothing behind.
  LResult HandleCustomMessage(uint32_t msg, WParam w, LParam, bool& handled) override {
    handled = msg == WM_MENU_CLICK;
    if (handled) delete reinterpret_cast<MenuCmd*>(w);
    return 0;
  }
  CPaintManagerUI& PM() { return m_pm; }
};

// Runs each test at the DPI given as parameter. SetUp loads English, creates the gallery window at
// that DPI and puts in the state the program's pages would set, so every shot starts from the same
// picture.
class GalleryTest : public UiTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterCustomControls();
    CPaintManagerUI::SetResourcePath(kGallery.c_str());
    // The language is loaded before Create, which builds the tree from gallery.xml.
    ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage("lang/en.xml"));
    fs::create_directories(kShots);
    ASSERT_TRUE(window->Create(kNoWindow, "gallery", UI_WNDSTYLE_FRAME, 0));
    window->PM().SetDPI(GetParam());
    // Runs what Create and SetDPI queued before any control is looked up and changed.
    loop.RunPending();
    // What the pages would set: lit lamps in the preview colours and two reassigned keys.
    const struct {
      const char* name;
      uint32_t colour;
    } lamps[] = {{"light_0", 0x1F5AFF}, {"light_1", 0x1F5AFF}, {"light_2", 0xFFC83D}};
    for (const auto& lamp : lamps) Lamp(lamp.name)->SetLight(lamp.colour, 255, true);
    Lamp("key_0")->SetKeySetMarkHidden(false);
    Lamp("key_3")->SetKeySetMarkHidden(false);
    // One line of texts per row of macro_action_list. The loop below reads rows[i] for each row
    // the list holds, so the list may have at most four rows.
    const char* rows[][3] = {{"A", "press", "80"}, {"A", "release", "35"}, {"Left button", "press", "120"}, {"Move left 40", "", "0"}};
    auto* list = static_cast<CListUI*>(window->PM().FindControl("macro_action_list"));
    for (int i = 0; i < list->GetCount(); ++i) {
      // Each row must be a CComboEditContainerElementUI; dynamic_cast gives null for any other
      // class.
      auto* row = dynamic_cast<CComboEditContainerElementUI*>(list->GetItemAt(i));
      row->GetText1()->SetText(rows[i][0]);
      row->GetText2()->SetText(rows[i][1]);
      row->GetDelayEdit()->SetText(rows[i][2]);
    }
    list->SelectItem(1, false, false);
    // Puts the focus on an edit so that every shot shows one edit in its focused state.
    window->PM().FindControl("DPI_edit_1")->SetFocus();
    loop.RunPending();
  }
  void TearDown() override {
    // The window is destroyed and freed before UiTest::TearDown runs.
    window->DestroyWindow();
    window.reset();
    UiTest::TearDown();
  }
  // Gives null when the name is missing or the control is of another class; SetUp uses the result
  // without checking.
  CDeviceKeyButtonUI* Lamp(const char* name) {
    return dynamic_cast<CDeviceKeyButtonUI*>(window->PM().FindControl(name));
  }
  // Runs pending work first, then names the file after the shot and the DPI. For example,
  // Shot("gallery") at 144 writes gallery_144.png into kShots.
  void Shot(const std::string& name) {
    loop.RunPending();
    const fs::path path = kShots / (name + "_" + std::to_string(GetParam()) + ".png");
    ASSERT_TRUE(window->PM().RenderToPng(path.c_str())) << path;
  }
  // The pointer first moves to the control's centre, so the control is hot before any button
  // message. WM_LBUTTONDOWN then carries MK_LBUTTON; other messages carry no key flags.
  void Pointer(uint32_t msg, const char* control) {
    CControlUI* c = window->PM().FindControl(control);
    ASSERT_NE(c, nullptr) << control;
    const POINT p = Centre(c);
    window->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(p.x, p.y));
    if (msg != WM_MOUSEMOVE) window->SendMessage(msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MakeLParam(p.x, p.y));
    loop.RunPending();
  }

  std::unique_ptr<GalleryWindow> window = std::make_unique<GalleryWindow>();
};

TEST_P(GalleryTest, HoldsEveryControlClass) {
  for (const char* className :
       {"HorizontalLayoutUI", "VerticalLayoutUI", "TabLayoutUI", "ButtonUI", "OptionUI", "LabelUI", "EditUI", "SliderUI",
        "ProgressUI", "ComboUI", "ListUI", "ListLabelElementUI", "ColorPaletteUI", "DeviceKeyButton", "SelectPanel",
        "CircleProgress", "HandImgButton", "HandImgSelectButton", "RedioMacroButton", "ComboEditContainerElement"}) {
    // Every class name in the list, spelled as the skin's XML writes it, must be found at least
    // once.
    EXPECT_FALSE(window->PM().FindSubControlsByClass(nullptr, className).empty()) << className;
  }
}

// Every shown control lies inside its parent (rows of a scrolled list are clipped by it).
TEST_P(GalleryTest, NothingSpillsOutOfItsParent) {
  std::vector<CControlUI*> all;
  // The callback always returns null, so the search never stops early and collects every visible
  // control into all.
  window->PM().GetRoot()->FindControl([](CControlUI* c, void* out) -> CControlUI* {
    static_cast<std::vector<CControlUI*>*>(out)->push_back(c);
    return nullptr;
  }, &all, UIFIND_VISIBLE);
  // Requiring more than 100 controls keeps the loop below from passing on an almost empty tree.
  ASSERT_GT(all.size(), 100u);
  for (CControlUI* c : all) {
    CControlUI* parent = c->GetParent();
    // Rows of a closed combo are not on screen; those of a list are clipped by its scrolling.
    if (!parent || parent->GetInterface("List") || parent->GetInterface("Combo")) continue;
    const RECT& rc = c->GetPos();
    const RECT& outer = parent->GetPos();
    // The edges are compared with >= and <=, so a child may touch its parent's border.
    EXPECT_TRUE(rc.left >= outer.left && rc.top >= outer.top && rc.right <= outer.right && rc.bottom <= outer.bottom)
        << c->GetClass() << " '" << c->GetName().str() << "' " << rc.left << "," << rc.top << "," << rc.right << ","
        << rc.bottom << " in " << parent->GetClass() << " '" << parent->GetName().str() << "' " << outer.left << ","
        << outer.top << "," << outer.right << "," << outer.bottom;
  }
  // The window is 1000 pixels wide at 96 DPI and scales with the DPI: 1500 at 144.
  EXPECT_EQ(window->GetWindowRect().Width(), 1000 * GetParam() / 96);
}

// The steps run in order, each leaving the state the next one needs: hover, press, open the combo,
// open the menu, then switch language.
TEST_P(GalleryTest, WritesItsScreenshots) {
  Shot("gallery");
  Pointer(WM_MOUSEMOVE, "key_1");
  // 600 ms of simulated time passes.
  clock.Advance(600);  // the tool tip comes after the pointer rests
  Shot("gallery_hover_tooltip");
  EXPECT_FALSE(window->PM().GetShownToolTip().IsEmpty());
  Pointer(WM_LBUTTONDOWN, "apply_btn");
  Shot("gallery_pressed");
  // The release is sent at 0,0, away from apply_btn, so the press ends without a click.
  window->SendMessage(WM_LBUTTONUP, 0, MakeLParam(0, 0));
  // A press followed by a release opens the drop-down; then the pointer rests on a row for the
  // shot.
  Pointer(WM_LBUTTONDOWN, "device_profile_combo");
  window->SendMessage(WM_LBUTTONUP, 0, MakeLParam(0, 0));
  Pointer(WM_MOUSEMOVE, "profile_2");
  Shot("gallery_combo_open");
  EXPECT_TRUE(static_cast<CComboUI*>(window->PM().FindControl("device_profile_combo"))->IsDropped());
  window->SendMessage(WM_KEYDOWN, VK_ESCAPE);
  CControlUI* row = window->PM().FindControl("macro_action_3");
  // The menu's right-bottom corner is placed 40 logical pixels left of the row's centre. Scale
  // converts that to device pixels, for example 60 at 144 DPI.
  CMenuWnd* menu = CMenuWnd::CreateMenu(&window->PM(), "gallery_menu.xml", POINT{Centre(row).x - window->PM().Scale(40), Centre(row).y},
                                        eMenuAlignment_Right | eMenuAlignment_Bottom);
  ASSERT_NE(menu, nullptr);
  Pointer(WM_MOUSEMOVE, "left_click");
  Shot("gallery_menu");
  window->SendMessage(WM_KEYDOWN, VK_ESCAPE);
  // Switches to the Thai language file; ReloadText refreshes the texts the controls already show.
  ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage("lang/th.xml"));
  CResourceManager::GetInstance()->ReloadText();
  Shot("gallery_thai");
  EXPECT_STREQ(window->PM().FindControl("system_Op_tab")->GetText(), "ประสิทธิภาพ");
}

// Test names end in dpi96 and dpi144.
INSTANTIATE_TEST_SUITE_P(Dpi, GalleryTest, ::testing::Values(96, 144),
                         [](const ::testing::TestParamInfo<int>& tc) { return "dpi" + std::to_string(tc.param); });

}  // namespace
}  // namespace vantor::ui::test
