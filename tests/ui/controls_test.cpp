// The program's own controls: device key buttons and the selection panel, the image buttons,
// the round progress indicator and the list row with an edit.

#include <cairo.h>

#include "controls/custom_controls.h"
#include "ui_test_util.h"

namespace vantor::ui::test {
namespace {

class ControlsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterCustomControls();
  }
  // An opaque picture of one colour with a transparent border of 2 pixels.
  void WritePicture(const std::string& name, int w, int h, double r, double g, double b) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_rectangle(cr, 2, 2, w - 4, h - 4);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, (skinDir / name).c_str());
    cairo_surface_destroy(s);
  }
};

struct TagCase {
  const char* tag;
  const char* className;
};

class CustomTagTest : public ControlsTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(CustomTagTest, LayoutTagsFindTheRegisteredClasses) {
  Build(std::string("<VerticalLayout><") + GetParam().tag + " name=\"it\"/></VerticalLayout>");
  ASSERT_NE(pm->FindControl("it"), nullptr);
  EXPECT_STREQ(pm->FindControl("it")->GetClass(), GetParam().className);
}

INSTANTIATE_TEST_SUITE_P(Tags, CustomTagTest,
                         ::testing::Values(TagCase{"DeviceKeyButton", "DeviceKeyButton"}, TagCase{"SelectPanel", "SelectPanel"},
                                           TagCase{"CircleProgress", "CircleProgress"},
                                           TagCase{"HandImgButton", "HandImgButton"},
                                           TagCase{"HandImgSelectButton", "HandImgSelectButton"},
                                           TagCase{"RedioMacroButton", "RedioMacroButton"},
                                           TagCase{"ComboEditContainerElement", "ComboEditContainerElement"},
                                           TagCase{"CWndUI", "WndUI"}, TagCase{"ChartView", "ChartViewUI"},
                                           TagCase{"CloudShareListItem", "CloudShareListItemUI"}),
                         [](const ::testing::TestParamInfo<TagCase>& tc) { return std::string(tc.param.tag); });

TEST_F(ControlsTest, AKeyButtonSaysDbclickOnADoubleClickAndStillClicksOnTheRelease) {
  Build(R"(<HorizontalLayout>
      <DeviceKeyButton name="key_1" width="40"/><DeviceKeyButton name="key_2" width="40" enabled="false"/>
    </HorizontalLayout>)",
        200, 40);
  DoubleClick(Centre(pm->FindControl("key_1")));
  EXPECT_EQ(notes.Count("dbclick", "key_1"), 1u);
  EXPECT_EQ(notes.Count("click", "key_1"), 2u);  // one per release, as the platform sends them
  DoubleClick(Centre(pm->FindControl("key_2")));
  EXPECT_EQ(notes.Count("dbclick", "key_2"), 0u);
  EXPECT_EQ(notes.Count("click", "key_2"), 0u);
}

TEST_F(ControlsTest, AKeyButtonDrawsItsLampInThePreviewColourAndItsKeySetMarkWhenShown) {
  WritePicture("lamp.png", 20, 20, 1, 1, 1);
  WritePicture("mark.png", 8, 8, 0, 1, 0);
  Build(R"(<VerticalLayout bkcolor="#FF202020"><DeviceKeyButton name="k" width="40" height="40"
      lightimage="lamp.png" keysetimage="file='mark.png' dest='30,0,40,10'"/></VerticalLayout>)",
        40, 40);
  auto* key = Find<CDeviceKeyButtonUI>("k");
  EXPECT_FALSE(key->IsLightOn());
  EXPECT_EQ(key->GetLightColour(), 255u);
  EXPECT_EQ(key->GetLightLevel(), 200);
  cairo_surface_t* s = pm->RenderToSurface();
  EXPECT_EQ(PixelAt(s, 20, 20), 0xFF202020u);
  cairo_surface_destroy(s);

  key->SetLight(0x0000FF, 255, true);  // red, as the pages pass red | green << 8 | blue << 16
  s = pm->RenderToSurface();
  EXPECT_EQ(PixelAt(s, 20, 20), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(s, 35, 1), 0xFF202020u);  // no mark while hidden
  cairo_surface_destroy(s);

  key->SetLight(0xFF0000, 128, true);  // blue at half brightness
  key->SetKeySetMarkHidden(false);
  s = pm->RenderToSurface();
  EXPECT_EQ(PixelAt(s, 20, 20), 0xFF000080u);
  EXPECT_EQ(PixelAt(s, 35, 4), 0xFF00FF00u);
  cairo_surface_destroy(s);
}

TEST_F(ControlsTest, TheKeySetMarkRepaintsOnlyWhenItChanges) {
  Build(R"(<HorizontalLayout><Control/><DeviceKeyButton name="k" width="40" height="40"/></HorizontalLayout>)", 200, 40);
  auto* key = Find<CDeviceKeyButtonUI>("k");
  pm->PaintNow();
  const uint64_t painted = pm->GetPaintCount();
  key->SetKeySetMarkHidden(true);
  key->SetSelected(true);
  key->SetLight(0xFFFFFF, 255, true);
  pm->PaintNow();
  EXPECT_EQ(pm->GetPaintCount(), painted);
  key->SetKeySetMarkHidden(false);
  pm->PaintNow();
  EXPECT_EQ(pm->GetPaintCount(), painted + 1);
  EXPECT_EQ(pm->GetLastPaintRect(), key->GetPos());
}

// A window's pixels in memory: what the paint manager paints, part by part.
class MemoryPaintTarget : public IPaintTarget {
 public:
  MemoryPaintTarget(int cx, int cy) : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, cx, cy)) {}
  ~MemoryPaintTarget() override { cairo_surface_destroy(surface_); }
  cairo_surface_t* BeginPaint() override { return cairo_surface_reference(surface_); }
  void EndPaint(cairo_surface_t* surface, std::span<const RECT>) override { cairo_surface_destroy(surface); }
  bool IsShown() const override { return true; }
  cairo_surface_t* Surface() const { return surface_; }

 private:
  cairo_surface_t* surface_;
};

// Pixels of the window that differ from one full paint of the tree.
int PixelsUnlikeAFullPaint(CPaintManagerUI& pm, MemoryPaintTarget& window) {
  cairo_surface_t* full = pm.RenderToSurface();
  int differing = 0;
  for (int y = 0; y < cairo_image_surface_get_height(full); ++y) {
    for (int x = 0; x < cairo_image_surface_get_width(full); ++x) {
      differing += (PixelAt(full, x, y) & 0xFFFFFF) != (PixelAt(window.Surface(), x, y) & 0xFFFFFF);
    }
  }
  cairo_surface_destroy(full);
  return differing;
}

// Changes far apart are painted as separate parts; the window must then hold exactly what one
// paint of the whole tree gives.
TEST_F(ControlsTest, SeparatelyPaintedPartsShowWhatAFullPaintWould) {
  Build(R"(<Container bkcolor="#FF121419">
      <Label name="a" float="true" pos="10,10,60,30" bkcolor="#FF303030"/>
      <Label name="b" float="true" pos="330,260,390,290" bkcolor="#FF303030" text="b"/>
      <Label name="middle" float="true" pos="150,120,250,180" bkcolor="#FF506070"/></Container>)",
        400, 300);
  MemoryPaintTarget window(400, 300);
  pm->Init(kNoWindow, nullptr, &window);
  pm->Invalidate();
  pm->PaintNow();
  pm->FindControl("a")->SetBkColor(0xFFFF0000);
  pm->FindControl("b")->SetBkColor(0xFF00FF00);
  pm->PaintNow();
  EXPECT_EQ(pm->GetLastPaintParts().size(), 2u);
  EXPECT_EQ(PixelsUnlikeAFullPaint(*pm, window), 0);
  pm->Init(kNoWindow, nullptr, nullptr);
}

// Lamps over a picture, one partly under a key that is drawn after it, one beside a label that
// changes at the same time, one that moves: each light change repainted alone over its backdrop
// must leave the window exactly as a full paint would.
TEST_F(ControlsTest, LampsRepaintedAloneLookAsAFullPaintWould) {
  WritePicture("body.png", 200, 120, 0.2, 0.3, 0.4);
  WritePicture("lamp.png", 30, 30, 1, 1, 1);
  WritePicture("mark.png", 10, 10, 0, 1, 0);
  Build(R"(<Container bkcolor="#FF101010"><Container bkimage="body.png" float="true" pos="0,0,200,120">
      <DeviceKeyButton name="a" float="true" pos="10,10,40,40" lightimage="lamp.png"/>
      <DeviceKeyButton name="b" float="true" pos="60,10,90,40" lightimage="lamp.png"/>
      <DeviceKeyButton name="c" float="true" pos="120,60,150,90" lightimage="lamp.png"/>
      <DeviceKeyButton name="key" float="true" pos="30,20,70,30" keysetimage="mark.png"/>
      <Label name="near" float="true" pos="95,10,115,40" bkcolor="#FF404040"/></Container></Container>)",
        220, 130);
  MemoryPaintTarget window(220, 130);
  pm->Init(kNoWindow, nullptr, &window);
  pm->Invalidate();
  pm->PaintNow();
  auto* key = Find<CDeviceKeyButtonUI>("key");
  key->SetKeySetMarkHidden(false);
  pm->PaintNow();
  const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x808080, 0x000000};
  for (int frame = 0; frame < 5; ++frame) {
    for (const char* name : {"a", "b", "c"}) {
      auto* lamp = Find<CDeviceKeyButtonUI>(name);
      lamp->SetLight(colours[(frame + name[0]) % 5], 40 + 50 * frame, true);
      lamp->InvalidateOwnLook();
    }
    if (frame == 2) Find<CLabelUI>("near")->SetBkColor(0xFF707070);
    if (frame == 3) Find<CControlUI>("c")->SetPos(RECT{130, 70, 160, 100});
    pm->PaintNow();
    EXPECT_EQ(PixelsUnlikeAFullPaint(*pm, window), 0) << "frame " << frame;
  }
  // The first lamp passes under the key, which is painted again after it; the others are alone.
  EXPECT_TRUE(Find<CControlUI>("a")->HasBackdrop());
  EXPECT_TRUE(Find<CControlUI>("b")->HasBackdrop());
  pm->Init(kNoWindow, nullptr, nullptr);
}

class SelectPanelTest : public ControlsTest {
 protected:
  // Three keys in a row on a 300 x 100 panel, and a label the panel ignores.
  void SetUp() override {
    ControlsTest::SetUp();
    Build(R"(<VerticalLayout><SelectPanel name="device_key_light">
        <DeviceKeyButton name="key_0" float="true" pos="10,10,50,50"/>
        <DeviceKeyButton name="key_1" float="true" pos="110,10,150,50"/>
        <DeviceKeyButton name="key_2" float="true" pos="210,10,250,50"/>
        <Label name="logo" float="true" pos="10,60,290,90" mouse="false"/>
      </SelectPanel></VerticalLayout>)",
          300, 100);
  }
  std::vector<bool> Selected() {
    std::vector<bool> out;
    for (const char* name : {"key_0", "key_1", "key_2"}) out.push_back(Find<CDeviceKeyButtonUI>(name)->IsSelected());
    return out;
  }
  void Drag(POINT from, POINT to) {
    Press(from);
    MouseMove(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}, MK_LBUTTON);
    MouseMove(to, MK_LBUTTON);
    Release(to);
  }
};

TEST_F(SelectPanelTest, ADragSelectsTheKeysItTouchesInEitherDirection) {
  Drag(POINT{5, 95}, POINT{120, 5});
  EXPECT_EQ(Selected(), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(notes.Count("click_select_end", "device_key_light"), 1u);
  Drag(POINT{120, 5}, POINT{5, 95});
  EXPECT_EQ(Selected(), (std::vector<bool>{true, true, false}));
  Drag(POINT{200, 5}, POINT{295, 95});  // a new drag replaces the selection
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(notes.Count("click_select_end", "device_key_light"), 3u);
}

TEST_F(SelectPanelTest, ADragOverNoKeyClearsTheSelectionAndStillReportsTheEnd) {
  Drag(POINT{5, 95}, POINT{295, 5});
  ASSERT_EQ(Selected(), (std::vector<bool>{true, true, true}));
  Drag(POINT{60, 60}, POINT{100, 95});
  EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(notes.Count("click_select_end", "device_key_light"), 2u);
}

TEST_F(SelectPanelTest, APressWithoutMovingSelectsNothingAndSaysNothing) {
  Drag(POINT{5, 95}, POINT{295, 5});
  Click(POINT{80, 70});
  EXPECT_EQ(Selected(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(notes.Count("click_select_end", "device_key_light"), 1u);
  pm->FindControl("device_key_light")->SetEnabled(false);
  Drag(POINT{60, 60}, POINT{100, 95});
  EXPECT_EQ(notes.Count("click_select_end", "device_key_light"), 1u);
}

TEST_F(ControlsTest, AHandImageButtonReportsThePointerAndClicksOnlyOnARelease) {
  Build(R"(<HorizontalLayout><HandImgButton name="h" width="50" handimage="x.png"/><Control name="gap"/>
      <HandImgButton name="off" width="50" enabled="false"/></HorizontalLayout>)",
        200, 40);
  auto* h = Find<CHandImgButtonUI>("h");
  EXPECT_STREQ(h->GetHandImage(), "x.png");
  Press(Centre(h));
  MouseMove(POINT{100, 20}, MK_LBUTTON);
  Release(POINT{100, 20});
  EXPECT_EQ(notes.Count("click", "h"), 0u);
  Click(h);
  EXPECT_EQ(notes.Count("click", "h"), 1u);
  MouseMove(POINT{100, 20});
  EXPECT_EQ(notes.Count("msenter", "h"), 2u);
  EXPECT_EQ(notes.Count("msleave", "h"), 2u);
  MouseMove(Centre(pm->FindControl("off")));
  MouseMove(POINT{100, 20});
  EXPECT_EQ(notes.Count("msenter", "off"), 0u);
  EXPECT_EQ(notes.Count("msleave", "off"), 0u);
}

TEST_F(ControlsTest, AnImageSelectButtonPansOverALargerPictureAndStopsAtItsEdges) {
  WritePicture("big.png", 200, 100, 1, 0, 0);
  WritePicture("small.png", 40, 30, 0, 0, 1);
  Build(R"(<HorizontalLayout>
      <HandImgSelectButton name="big" width="50" height="40" handimage="big.png" cursor="hand"/>
      <HandImgSelectButton name="small" width="50" height="40" handimage="small.png" cursor="sideways"/>
    </HorizontalLayout>)",
        200, 40);
  auto* big = Find<CHandImgSelectButtonUI>("big");
  EXPECT_STREQ(big->GetDrawDescription(), "file='big.png' source='0,0,50,40'");
  EXPECT_EQ(big->GetCursor(), Cursor::Hand);
  Press(POINT{40, 30});
  MouseMove(POINT{10, 20}, MK_LBUTTON);  // left and up: the view moves right and down
  EXPECT_EQ(big->GetSourceRect(), (RECT{30, 10, 80, 50}));
  MouseMove(POINT{60, 40}, MK_LBUTTON);  // back by more than it went: stops at the edge
  EXPECT_EQ(big->GetSourceRect(), (RECT{0, 0, 50, 40}));
  EXPECT_STREQ(big->GetDrawDescription(), "file='big.png' source='0,0,50,40'");
  Release(POINT{60, 40});
  MouseMove(POINT{0, 0});
  EXPECT_EQ(big->GetSourceRect(), (RECT{0, 0, 50, 40}));  // no drag once let go
  EXPECT_EQ(notes.Count("click", "big"), 0u);

  auto* small = Find<CHandImgSelectButtonUI>("small");
  EXPECT_STREQ(small->GetDrawDescription(), "small.png");
  EXPECT_FALSE(small->HasCursor());
  Press(Centre(small));
  MouseMove(POINT{Centre(small).x - 30, Centre(small).y - 20}, MK_LBUTTON);
  EXPECT_EQ(small->GetSourceRect(), (RECT{0, 0, 50, 40}));
  Release(Centre(small));
}

TEST_F(ControlsTest, ARadioMacroButtonKeepsItsImageAndIsOtherwiseAButton) {
  Build(R"(<VerticalLayout><RedioMacroButton name="r" redioimage="file='r.png'" height="30"/></VerticalLayout>)");
  auto* r = Find<CRedioMacroButtonUI>("r");
  EXPECT_STREQ(r->GetRedioImage(), "file='r.png'");
  Click(r);
  EXPECT_EQ(notes.Count("click", "r"), 1u);
}

struct RingCase {
  const char* name;
  int value;
  uint32_t left, right, bottom, top;
};

constexpr uint32_t kBk = 0xFF323744, kFore = 0xFFFF5A1F;

class CircleProgressTest : public ControlsTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(CircleProgressTest, TheRingFillsClockwiseFromTheBottom) {
  Build(R"(<VerticalLayout bkcolor="#FF000000"><CircleProgress name="p" width="100" height="100" min="0" max="100"
      bkcolor="#FF323744" forecolor="#FFFF5A1F"/></VerticalLayout>)",
        100, 100);
  auto* p = Find<CCircleProgressUI>("p");
  p->SetValue(GetParam().value);
  cairo_surface_t* s = pm->RenderToSurface();
  EXPECT_EQ(PixelAt(s, 50, 50), 0xFFFFFFFFu);  // the white centre
  EXPECT_EQ(PixelAt(s, 4, 45), GetParam().left);
  EXPECT_EQ(PixelAt(s, 95, 50), GetParam().right);
  EXPECT_EQ(PixelAt(s, 45, 95), GetParam().bottom);
  EXPECT_EQ(PixelAt(s, 50, 4), GetParam().top);
  EXPECT_EQ(PixelAt(s, 2, 2), 0xFF000000u);  // outside the disc
  cairo_surface_destroy(s);
}

INSTANTIATE_TEST_SUITE_P(Values, CircleProgressTest,
                         ::testing::Values(RingCase{"Empty", 0, kBk, kBk, kBk, kBk},
                                           RingCase{"Quarter", 25, kBk, kBk, kFore, kBk},
                                           RingCase{"Half", 50, kFore, kBk, kFore, kBk},
                                           RingCase{"Full", 100, kFore, kFore, kFore, kFore}),
                         [](const ::testing::TestParamInfo<RingCase>& tc) { return std::string(tc.param.name); });

class ComboEditRowTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    WriteSkinFile("XML/CustomControlXML/ComboEditElementItem.xml",
                  R"(<HorizontalLayout><Label name="text1" width="60" mouse="false"/><Label name="text2" width="60" mouse="false"/>
                     <Edit name="delay_edit" width="60" maxchar="6" numberonly="true"/></HorizontalLayout>)");
  }
};

TEST_F(ComboEditRowTest, ARowBuildsItsContentAndTogglesWithCtrl) {
  Build(R"(<VerticalLayout><List name="macro_action_list" itemheight="30">
      <ComboEditContainerElement name="macro_action" normalimage="ignored.png"><Label name="old"/></ComboEditContainerElement>
      <ComboEditContainerElement name="second"/>
    </List></VerticalLayout>)",
        300, 200);
  auto* row = Find<CComboEditContainerElementUI>("macro_action");
  ASSERT_NE(row->GetText1(), nullptr);
  EXPECT_EQ(row->GetDelayEdit(), pm->FindSubControlByName(row, "delay_edit"));
  EXPECT_EQ(pm->FindControl("old"), nullptr);
  const POINT onLabel = Centre(row->GetText1());
  Click(onLabel, MK_CONTROL);
  EXPECT_TRUE(row->IsSelected());
  Click(onLabel, MK_CONTROL);
  EXPECT_FALSE(row->IsSelected());
  EXPECT_EQ(notes.Count("itemclick", "macro_action"), 2u);

  Click(onLabel);
  Key(VK_RETURN);
  EXPECT_EQ(notes.Count("itemactivate", "macro_action"), 1u);
  EXPECT_EQ(notes.Count("return", "macro_action"), 1u);
  DoubleClick(onLabel);
  EXPECT_EQ(notes.Count("itemactivate", "macro_action"), 2u);

  ASSERT_TRUE(pm->SetTimer(row, 4101, 50));
  clock.Advance(50);
  loop.RunPending();
  EXPECT_EQ(notes.Count("timer", "macro_action"), 1u);
  EXPECT_EQ(notes.Of("timer").back().wParam, 4101u);
}

TEST_F(ControlsTest, ARowWithoutItsLayoutFileKeepsWhatItHas) {
  Build(R"(<VerticalLayout><List><ComboEditContainerElement name="row"><Label name="kept"/></ComboEditContainerElement></List></VerticalLayout>)");
  EXPECT_NE(pm->FindControl("kept"), nullptr);
  EXPECT_EQ(Find<CComboEditContainerElementUI>("row")->GetText1(), nullptr);
}

}  // namespace
}  // namespace vantor::ui::test
