// Layout arithmetic of the containers: fixed, stretching and limited children, padding, inset,
// child padding, alignment, floating children, tabs and scrolling, at several DPI settings.

#include <functional>

#include "ui_test_util.h"

namespace vantor::ui::test {
namespace {

// S turns a 96-DPI size into device pixels: at 144, S(10) = 15. Integer division rounds down, so
// only even sizes scale exactly at every DPI of the table.
class LayoutDpiTest : public UiTest, public ::testing::WithParamInterface<int> {
 protected:
  int S(int v) const { return v * GetParam() / 96; }
  RECT S(RECT r) const { return RECT{S(r.left), S(r.top), S(r.right), S(r.bottom)}; }
  // Replaces pm with a new paint manager whose DPI and client size are set before the tree is
  // built and laid out.
  CControlUI* BuildAt(const std::string& xml, int cx, int cy) {
    pm = std::make_unique<CPaintManagerUI>();
    pm->SetDPI(GetParam());
    pm->SetClientSize(SIZE{S(cx), S(cy)});
    CDialogBuilder builder;
    CControlUI* root = builder.Create(xml.c_str(), nullptr, nullptr, pm.get());
    EXPECT_NE(root, nullptr) << builder.GetLastError();
    pm->AttachDialog(root);
    pm->UpdateLayout();
    return root;
  }
};

// Sizes are even so that every DPI of the table scales them exactly.
TEST_P(LayoutDpiTest, VerticalLayoutSharesTheRestAmongStretchingChildrenWithinTheirLimits) {
  // The inset leaves 380 pixels. Fixed parts: a 40, c 30 plus 10 padding, e 20, and four gaps of
  // 4, leaving 264. b and d would get 132 each, but d stops at 60, and the 72 left over stays
  // unused rather than going to b.
  BuildAt(R"(<VerticalLayout inset="10,10,10,10" childpadding="4">
      <Control name="a" height="40"/>
      <Control name="b"/>
      <Control name="c" height="30" padding="0,4,0,6"/>
      <Control name="d" minheight="50" maxheight="60"/>
      <Control name="e" width="100" height="20"/>
    </VerticalLayout>)",
          400, 400);
  EXPECT_EQ(pm->FindControl("a")->GetPos(), S(RECT{10, 10, 390, 50}));
  EXPECT_EQ(pm->FindControl("b")->GetPos(), S(RECT{10, 54, 390, 186}));
  EXPECT_EQ(pm->FindControl("c")->GetPos(), S(RECT{10, 194, 390, 224}));
  EXPECT_EQ(pm->FindControl("d")->GetPos(), S(RECT{10, 234, 390, 294}));  // capped at its maximum
  EXPECT_EQ(pm->FindControl("e")->GetPos(), S(RECT{10, 298, 110, 318}));
}

TEST_P(LayoutDpiTest, HorizontalLayoutAlignsFixedChildrenAndPlacesFloatingOnesAtTheirPosition) {
  // b stretches over 400 minus a 100, c's 60 plus 10 padding, and two gaps of 8, giving 214 (108
  // to 322). a is centred in the height of 100, so its top is 40. The floating f is not counted.
  BuildAt(R"(<HorizontalLayout childpadding="8" childvalign="vcenter" inset="0,0,0,0">
      <Control name="a" width="100" height="20"/>
      <Control name="b" minwidth="50"/>
      <Control name="c" width="60" padding="6,0,4,0"/>
      <Control name="f" float="true" pos="20,30,120,70"/>
    </HorizontalLayout>)",
          400, 100);
  EXPECT_EQ(pm->FindControl("a")->GetPos(), S(RECT{0, 40, 100, 60}));
  // b and c have no height, so they fill the whole height of the layout.
  EXPECT_EQ(pm->FindControl("b")->GetPos(), S(RECT{108, 0, 322, 100}));
  EXPECT_EQ(pm->FindControl("c")->GetPos(), S(RECT{336, 0, 396, 100}));
  EXPECT_EQ(pm->FindControl("f")->GetPos(), S(RECT{20, 30, 120, 70}));
}

// Together the children are 60 high, so they start at (200-60)/2 = 70. Each one is centred across
// on its own.
TEST_P(LayoutDpiTest, FixedChildrenCentreWhenNothingStretches) {
  BuildAt(R"(<VerticalLayout childalign="center" childvalign="vcenter">
      <Control name="a" width="100" height="40"/>
      <Control name="b" width="60" height="20"/>
    </VerticalLayout>)",
          200, 200);
  EXPECT_EQ(pm->FindControl("a")->GetPos(), S(RECT{50, 70, 150, 110}));
  EXPECT_EQ(pm->FindControl("b")->GetPos(), S(RECT{70, 110, 130, 130}));
}

// The table's factors are 1, 1.5 and 2.
INSTANTIATE_TEST_SUITE_P(Dpi, LayoutDpiTest, ::testing::Values(96, 144, 192),
                         [](const ::testing::TestParamInfo<int>& tc) { return "dpi" + std::to_string(tc.param); });

using LayoutTest = UiTest;

TEST_F(LayoutTest, HiddenChildrenTakeNoSpaceAndShowingOneLaysTheParentOutAgain) {
  Build(R"(<VerticalLayout>
      <Control name="a" height="100"/>
      <Control name="b" height="50" visible="false"/>
      <Control name="c"/>
    </VerticalLayout>)",
        200, 400);
  EXPECT_EQ(pm->FindControl("c")->GetPos(), (RECT{0, 100, 200, 400}));
  pm->FindControl("b")->SetVisible(true);
  // Showing a child takes a new UpdateLayout before the positions change.
  pm->UpdateLayout();
  EXPECT_EQ(pm->FindControl("b")->GetPos(), (RECT{0, 100, 200, 150}));
  EXPECT_EQ(pm->FindControl("c")->GetPos(), (RECT{0, 150, 200, 400}));
}

TEST_F(LayoutTest, ALabelThatSizesItselfFollowsItsText) {
  Build(R"(<HorizontalLayout>
      <Label name="l" autocalcwidth="true" textpadding="4,0,4,0" text="ab"/>
      <Control name="rest"/>
    </HorizontalLayout>)",
        400, 40);
  auto* label = Find<CLabelUI>("l");
  const int narrow = label->GetWidth();
  // textpadding alone adds 8, so the width must be more than that.
  EXPECT_GT(narrow, 8);
  label->SetText("a much longer text than before");
  pm->UpdateLayout();
  EXPECT_GT(label->GetWidth(), narrow * 4);
  // The stretching control starts exactly where the label ends.
  EXPECT_EQ(pm->FindControl("rest")->GetPos().left, label->GetPos().right);
}

TEST_F(LayoutTest, TabLayoutShowsOnlyTheSelectedPage) {
  Build(R"(<TabLayout name="tabs" selectedid="1">
      <Control name="p0"/><Control name="p1"/><Control name="p2"/>
    </TabLayout>)",
        300, 200);
  auto* tabs = Find<CTabLayoutUI>("tabs");
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_FALSE(pm->FindControl("p0")->IsVisible());
  EXPECT_TRUE(pm->FindControl("p1")->IsVisible());
  EXPECT_EQ(pm->FindControl("p1")->GetPos(), (RECT{0, 0, 300, 200}));
  EXPECT_TRUE(tabs->SelectItem(2));
  pm->UpdateLayout();
  EXPECT_FALSE(pm->FindControl("p1")->IsVisible());
  EXPECT_EQ(pm->FindControl("p2")->GetPos(), (RECT{0, 0, 300, 200}));
  // Index 3 is out of range: SelectItem refuses it and the page stays at 2.
  EXPECT_FALSE(tabs->SelectItem(3));
  EXPECT_EQ(tabs->GetCurSel(), 2);
}

TEST_F(LayoutTest, AScrollingListKeepsRowsInViewAndHitTestsOnlyWhatIsShown) {
  std::string rows;
  for (int i = 0; i < 20; ++i) rows += "<ListLabelElement name=\"r" + std::to_string(i) + "\" height=\"30\" text=\"row\"/>";
  Build("<VerticalLayout><List name=\"list\" height=\"100\">" + rows + "</List><Control name=\"below\"/></VerticalLayout>",
        200, 300);
  auto* list = Find<CListUI>("list");
  // 20 rows of 30 make 600 pixels in a view of 100, so the scroll range is 500.
  EXPECT_EQ(list->GetScrollRange(), 500);
  // r3 lies at 90 to 120 and is cut by the list's bottom edge at 100.
  EXPECT_EQ(pm->FindControl("r3")->GetPos().top, 90);
  // r4 begins below the list: the point there belongs to the control under the list.
  EXPECT_EQ(pm->FindControl(POINT{50, 125}), pm->FindControl("below"));

  list->EnsureVisible(10);  // rows 10 lies at 300..330: scrolled to end at the view's bottom
  EXPECT_EQ(list->GetScrollPos(), 230);
  // 300 - 230 = 70, so r10 fills the last 30 pixels of the view.
  EXPECT_EQ(pm->FindControl("r10")->GetPos(), (RECT{0, 70, 200, 100}));
  // A negative wheel delta in the high word of wParam scrolls down.
  Send(WM_MOUSEWHEEL, static_cast<WParam>(static_cast<uint16_t>(-WHEEL_DELTA)) << 16, MakeLParam(50, 50));
  EXPECT_GT(list->GetScrollPos(), 230);
  // A position beyond the range stops at 500.
  list->SetScrollPos(100000);
  EXPECT_EQ(list->GetScrollPos(), 500);
  list->RemoveAll();
  pm->UpdateLayout();
  // With no rows, the range is empty and the position goes back to 0.
  EXPECT_EQ(list->GetScrollPos(), 0);
}

// Rows of a scrolling list that keep their size are moved rather than laid out again; whatever
// happened meanwhile (scrolling, rows added, a row's child asking for a layout, another DPI), every
// control must end exactly where one fresh layout of the same tree puts it.
TEST_F(LayoutTest, MovedRowsEndWhereAFreshLayoutPutsThem) {
  // One 20-pixel row, with named parts whose places are compared: the row, a fixed label, a label
  // sized by its text, and a label inside a nested layout.
  const auto row = [](int i) {
    return "<HorizontalLayout name=\"row" + std::to_string(i) + "\" height=\"20\" childpadding=\"4\">"
           "<Label name=\"a" + std::to_string(i) + "\" width=\"40\" text=\"x\"/><Label name=\"b" +
           std::to_string(i) + "\" autocalcwidth=\"true\" text=\"row\"/><HorizontalLayout name=\"in" + std::to_string(i) +
           "\" width=\"60\"><Label width=\"10\"/><Label name=\"d" + std::to_string(i) + "\" width=\"10\"/></HorizontalLayout>"
           "<Control/></HorizontalLayout>";
  };
  // A scrolling list 100 pixels high holding the given rows, with a control below it.
  const auto tree = [&](int rows) {
    std::string xml = "<VerticalLayout><VerticalLayout name=\"list\" vscrollbar=\"true\" height=\"100\">";
    for (int i = 0; i < rows; ++i) xml += row(i);
    return xml + "</VerticalLayout><Control/></VerticalLayout>";
  };
  // Where every named control of the current tree is.
  const auto places = [&](int rows) {
    std::vector<RECT> out;
    for (int i = 0; i < rows; ++i) {
      for (const char* prefix : {"row", "a", "b", "d"}) out.push_back(pm->FindControl((prefix + std::to_string(i)).c_str())->GetPos());
    }
    return out;
  };
  // Each step changes a freshly built list of 30 rows. rows, scroll and dpi describe the fresh
  // tree that must give the same places.
  struct Step {
    const char* what;
    std::function<void(CPaintManagerUI&, CContainerUI&)> change;
    int rows;
    int scroll;
    int dpi;
  };
  const Step steps[] = {
      {"scrolled", [](CPaintManagerUI&, CContainerUI& list) { list.SetScrollPos(150); }, 30, 150, 96},
      {"rows added at the end and scrolled to them",
       [&](CPaintManagerUI& m, CContainerUI& list) {
         for (int i = 30; i < 40; ++i) {
           CDialogBuilder builder;
           list.Add(builder.Create(row(i).c_str(), nullptr, nullptr, &m));
         }
         m.UpdateLayout();
         // 100000 is past the end; the replay sets the same value, so both stop at the same end.
         list.SetScrollPos(100000);
       },
       40, 100000, 96},
      {"a row's label changed its text",
       [](CPaintManagerUI& m, CContainerUI& list) {
         m.FindControl("b3")->SetText("a longer text");
         list.SetScrollPos(40);
       },
       30, 40, 96},
      {"a container inside a row asked for its own layout as a row was added",
       [&](CPaintManagerUI& m, CContainerUI& list) {
         static_cast<CContainerUI*>(m.FindControl("in3"))->SetChildPadding(12);
         CDialogBuilder builder;
         list.Add(builder.Create(row(30).c_str(), nullptr, nullptr, &m));
         m.UpdateLayout();
         list.SetScrollPos(20);
       },
       31, 20, 96},
      {"another DPI", [](CPaintManagerUI& m, CContainerUI& list) {
         m.SetDPI(144);
         m.UpdateLayout();
         list.SetScrollPos(60);
       },
       30, 60, 144},
  };
  // Each step builds 30 rows, applies its change and records the places. It then builds step.rows
  // rows at step.dpi, repeats any text or padding change, scrolls to step.scroll and expects the
  // same places.
  for (const Step& step : steps) {
    Build(tree(30), 200, 300);
    auto* list = static_cast<CContainerUI*>(pm->FindControl("list"));
    step.change(*pm, *list);
    pm->UpdateLayout();
    const std::vector<RECT> moved = places(step.rows);
    // The two steps that change a control rather than the tree are recognised by the words in
    // their description, so those words must stay in step.what.
    const bool longer = std::string(step.what).find("label") != std::string::npos;
    const bool padded = std::string(step.what).find("container inside") != std::string::npos;

    Build(tree(step.rows), 200, 300);
    pm->SetDPI(step.dpi);
    if (longer) pm->FindControl("b3")->SetText("a longer text");
    if (padded) static_cast<CContainerUI*>(pm->FindControl("in3"))->SetChildPadding(12);
    pm->UpdateLayout();
    list = static_cast<CContainerUI*>(pm->FindControl("list"));
    // The scroll is set only after a layout of the new tree, then laid out again before the places
    // are read.
    list->SetScrollPos(step.scroll);
    pm->UpdateLayout();
    EXPECT_EQ(moved, places(step.rows)) << step.what;
  }
}

}  // namespace
}  // namespace vantor::ui::test
