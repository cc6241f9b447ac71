// Layout files to control trees: window settings, fonts, defaults and styles, tag resolution
// through the callback and the factory, includes, the resource index, names, attribute values,
// text tables, and bad input.

#include "ui_test_util.h"

namespace vantor::ui::test {
namespace {

using BuilderTest = UiTest;

// Window attributes set the manager's initial size, caption rectangle and default font colour. A
// Default applies to every Button, and the control's own attributes then override it: "plain"
// keeps height 32 and text "default", while "own" gets 40 and "mine". A Style is applied where a
// control names it.
TEST_F(BuilderTest, AWindowFileSetsUpTheManagerAndItsDefaultsAndStylesApplyBeforeOwnAttributes) {
  WriteSkinFile("main.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="800,572" caption="0,0,0,40" defaultfontcolor="#FFE8EAF0">
  <Font id="2" name="Noto Sans" size="18" bold="true"/>
  <Font id="0" name="Noto Sans" size="13" default="true"/>
  <Default name="Button" value="bkcolor=&quot;#FF262A33&quot; height=&quot;32&quot; text=&quot;default&quot;"/>
  <Style name="warning" value="textcolor=&quot;#FFFFC24B&quot; font=&quot;2&quot;"/>
  <VerticalLayout name="root">
    <Button name="plain"/>
    <Button name="own" height="40" text="mine"/>
    <Label name="styled" style="warning" text="careful"/>
  </VerticalLayout>
</Window>)");
  // The manager must exist before Create, because the builder writes the window settings and fonts
  // into it. Attaching and updating the layout come before any lookups.
  pm = std::make_unique<CPaintManagerUI>();
  pm->SetClientSize(SIZE{800, 572});
  CDialogBuilder builder;
  CControlUI* root = builder.Create("main.xml", nullptr, nullptr, pm.get());
  ASSERT_NE(root, nullptr) << builder.GetLastError();
  pm->AttachDialog(root);
  pm->UpdateLayout();

  EXPECT_EQ(pm->GetInitSize(), (SIZE{800, 572}));
  EXPECT_EQ(pm->GetCaptionRect(), (RECT{0, 0, 0, 40}));
  EXPECT_EQ(pm->GetDefaultFontColor(), 0xFFE8EAF0u);
  auto* plain = Find<CButtonUI>("plain");
  EXPECT_EQ(plain->GetBkColor(), 0xFF262A33u);
  EXPECT_EQ(plain->GetHeight(), 32);
  EXPECT_STREQ(plain->GetText(), "default");
  auto* own = Find<CButtonUI>("own");
  EXPECT_EQ(own->GetHeight(), 40);
  EXPECT_STREQ(own->GetText(), "mine");
  auto* styled = Find<CLabelUI>("styled");
  EXPECT_EQ(styled->GetTextColor(), 0xFFFFC24Bu);
  EXPECT_EQ(styled->GetFont(), 2);
  EXPECT_TRUE(pm->GetFontInfo(2)->bold);
  EXPECT_EQ(pm->GetFontInfo(2)->size, 18);
  // Id -1 resolves to the font marked default="true", which is the 13-point one.
  EXPECT_EQ(pm->GetFontInfo(-1)->size, 13);
  EXPECT_EQ(pm->GetFontInfo(77), pm->GetFontInfo(-1));  // an unknown id is the default font
}

// Names are matched without regard to case. FindSubControlByName searches only under the control
// it is given, so "opt" in the other row is not found from "row".
TEST_F(BuilderTest, NamesAreFoundWithoutRegardToCaseAndWithinSubtrees) {
  Build(R"(<VerticalLayout>
      <HorizontalLayout name="DPI_layout_2"><Slider name="DPI_slider_2"/><Edit name="DPI_edit_2"/></HorizontalLayout>
      <HorizontalLayout name="other"><Option name="opt"/><Option name="opt2"/></HorizontalLayout>
    </VerticalLayout>)");
  CControlUI* slider = pm->FindControl("dpi_SLIDER_2");
  ASSERT_NE(slider, nullptr);
  EXPECT_STREQ(slider->GetClass(), "SliderUI");
  CControlUI* row = pm->FindControl("DPI_layout_2");
  EXPECT_EQ(pm->FindSubControlByName(row, "dpi_edit_2"), pm->FindControl("DPI_edit_2"));
  EXPECT_EQ(pm->FindSubControlByName(row, "opt"), nullptr);
  EXPECT_EQ(pm->FindSubControlsByClass(pm->FindControl("other"), "OptionUI").size(), 2u);
  EXPECT_EQ(pm->FindControl("nothing"), nullptr);

  // Renaming moves the entry; removing a control forgets it.
  slider->SetName("renamed");
  EXPECT_EQ(pm->FindControl("DPI_slider_2"), nullptr);
  EXPECT_EQ(pm->FindControl("RENAMED"), slider);
  // Removing the control from its container also drops its name from the manager.
  static_cast<CContainerUI*>(row)->Remove(slider);
  EXPECT_EQ(pm->FindControl("renamed"), nullptr);
}

// Pages and panels bind before their tree belongs to a window: the search needs no manager.
TEST(FindControlBelow, SearchesDepthFirstInLayoutOrderWithoutAWindow) {
  // Created with no manager, so the caller owns the root and deletes it at the end.
  CDialogBuilder builder;
  CControlUI* root = builder.Create(R"(<VerticalLayout>
      <HorizontalLayout><Label name="first"/><VerticalLayout><Option name="deep"/></VerticalLayout></HorizontalLayout>
      <Option name="later"/><Label name="first"/>
    </VerticalLayout>)");
  ASSERT_NE(root, nullptr);
  auto* container = static_cast<CContainerUI*>(root->GetInterface("Container"));
  CControlUI* deep = FindControlBelowByName(container, "DEEP");
  ASSERT_NE(deep, nullptr);
  EXPECT_STREQ(deep->GetClass(), "OptionUI");
  // The first in layout order: the nested option before the later sibling, the first label of two.
  EXPECT_EQ(FindControlBelowByInterface(container, "Option"), deep);
  auto* row = static_cast<CContainerUI*>(container->GetItemAt(0)->GetInterface("Container"));
  // Two labels are named "first". The one inside the first row comes before the later sibling,
  // because the search goes depth first.
  EXPECT_EQ(FindControlBelowByName(container, "first"), row->GetItemAt(0));
  EXPECT_EQ(FindControlBelowByName(container, "missing"), nullptr);
  delete root;
}

class Widget : public CControlUI {
 public:
  const char* GetClass() const override { return "WidgetUI"; }
};
class CallbackWidget : public CControlUI {
 public:
  const char* GetClass() const override { return "CallbackWidgetUI"; }
};

// Records every tag the builder asks about, containers included. It returns a control only for
// Label and Special, and null for everything else so the builder falls back.
struct Callback : IDialogBuilderCallback {
  CControlUI* CreateControl(const char* tag) override {
    asked.push_back(tag);
    if (EqualsNoCase(tag, "Label") || EqualsNoCase(tag, "Special")) return new CallbackWidget;
    return nullptr;
  }
  std::vector<std::string> asked;
};

TEST_F(BuilderTest, TagsResolveThroughTheCallbackFirstThenBuiltinsThenRegisteredClassNames) {
  // The class is registered as "CWidgetUI", yet both the "Widget" tag and the "CWidgetUI" tag
  // below resolve to it.
  CControlFactory::GetInstance()->RegistControl("CWidgetUI", [] { return static_cast<CControlUI*>(new Widget); });
  Callback callback;
  Build(R"(<VerticalLayout>
      <Label name="a"/><Special name="b"/><Widget name="c"/><CWidgetUI name="d"/><Button name="e"/>
      <NoSuchTag name="f"><Button name="inside"/></NoSuchTag>
      <Button name="g"><Label name="child_of_button"/></Button>
    </VerticalLayout>)",
        800, 600, &callback);
  EXPECT_STREQ(pm->FindControl("a")->GetClass(), "CallbackWidgetUI");  // the callback may replace builtins
  EXPECT_STREQ(pm->FindControl("b")->GetClass(), "CallbackWidgetUI");
  EXPECT_STREQ(pm->FindControl("c")->GetClass(), "WidgetUI");
  EXPECT_STREQ(pm->FindControl("d")->GetClass(), "WidgetUI");
  EXPECT_STREQ(pm->FindControl("e")->GetClass(), "ButtonUI");
  // An unknown tag is dropped together with its whole subtree, so "inside" is never built.
  EXPECT_EQ(pm->FindControl("f"), nullptr);
  EXPECT_EQ(pm->FindControl("inside"), nullptr);
  EXPECT_NE(pm->FindControl("g"), nullptr);
  // A Button takes no children, so the Label under it is not built, even though the callback would
  // have made one.
  EXPECT_EQ(pm->FindControl("child_of_button"), nullptr);
  EXPECT_NE(std::find(callback.asked.begin(), callback.asked.end(), "VerticalLayout"), callback.asked.end());
}

TEST_F(BuilderTest, IncludesInsertOtherFilesAndAFileIncludingItselfStops) {
  WriteSkinFile("XML/CustomControlXML/row.xml", R"(<HorizontalLayout height="20"><Label text="x"/></HorizontalLayout>)");
  WriteSkinFile("loop.xml", R"(<VerticalLayout name="loop"><Include source="loop.xml"/></VerticalLayout>)");
  // The backslash path reaches the file written with forward slashes. count="3" inserts three
  // copies, and the self-including file adds one more item, which makes four.
  Build(R"(<VerticalLayout name="root"><Include source="XML\CustomControlXML\row.xml" count="3"/><Include source="loop.xml"/></VerticalLayout>)");
  auto* root = Find<CVerticalLayoutUI>("root");
  ASSERT_EQ(root->GetCount(), 4);
  EXPECT_STREQ(root->GetItemAt(2)->GetClass(), "HorizontalLayoutUI");
  EXPECT_EQ(root->GetItemAt(2)->GetHeight(), 20);
  // Follows the first child down the self-including chain. Between 2 and 19 levels means the
  // includes expanded and then stopped.
  int depth = 0;
  for (CControlUI* c = root->GetItemAt(3); c; ++depth) {
    auto* container = static_cast<CContainerUI*>(c->GetInterface("Container"));
    c = container && container->GetCount() > 0 ? container->GetItemAt(0) : nullptr;
  }
  EXPECT_GT(depth, 1);
  EXPECT_LT(depth, 20);
}

// Every control under c, c included.
int CountControls(CControlUI* c) {
  // Counts this control plus, recursively, every child of any control that answers to the
  // Container interface.
  int n = 1;
  auto* container = static_cast<CContainerUI*>(c->GetInterface("Container"));
  for (int i = 0; container && i < container->GetCount(); ++i) n += CountControls(container->GetItemAt(i));
  return n;
}

TEST_F(BuilderTest, AFileIncludingItselfSeveralTimesStopsAfterAThousandIncludes) {
  // Each level doubles the trees: without a limit on all includes together, the depth limit
  // alone lets this make tens of thousands of layouts, and a larger count never finishes.
  WriteSkinFile("twice.xml", R"(<VerticalLayout><Include source="twice.xml" count="2"/></VerticalLayout>)");
  // Each twice.xml level includes itself twice, so level k holds 2^k layouts.
  Build(R"(<VerticalLayout name="root"><Include source="twice.xml"/></VerticalLayout>)");
  const int controls = CountControls(Find<CVerticalLayoutUI>("root"));
  EXPECT_GT(controls, 16);
  // More than 16 controls shows that several levels expanded. At most 1 + 1024 means the root plus
  // a capped number of included layouts.
  EXPECT_LE(controls, 1 + 1024);
}

TEST_F(BuilderTest, TheResourceIndexNamesLayoutFiles) {
  WriteSkinFile("xml/main_window.xml", R"(<Window size="300,200"><Label name="hello"/></Window>)");
  WriteSkinFile("res.xml", R"(<Res><Xml name="XML_MAIN" file="xml/main_window.xml"/><Image name="logo" file="img/logo.png"/></Res>)");
  ASSERT_TRUE(CResourceManager::GetInstance()->LoadResource("res.xml"));
  // Image names in the index are looked up without regard to case.
  EXPECT_STREQ(CResourceManager::GetInstance()->GetImagePath("LOGO"), "img/logo.png");
  // Create receives an index name instead of a path and loads the file that name maps to.
  Build("XML_MAIN");
  EXPECT_NE(pm->FindControl("hello"), nullptr);
  EXPECT_EQ(pm->GetInitSize(), (SIZE{300, 200}));
  EXPECT_FALSE(CResourceManager::GetInstance()->LoadResource("missing_res.xml"));
}

struct BadLayout {
  const char* name;
  const char* xml;
};

class BadLayoutTest : public UiTest, public ::testing::WithParamInterface<BadLayout> {};

TEST_P(BadLayoutTest, GivesNoTreeAndSaysWhy) {
  // The file holds binary bytes that do not form XML.
  WriteSkinFile("binary.xml", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  // A window with a font but no controls gives no root.
  WriteSkinFile("empty_window.xml", "<Window size=\"10,10\"><Font id=\"1\" name=\"x\" size=\"9\"/></Window>");
  pm = std::make_unique<CPaintManagerUI>();
  CDialogBuilder builder;
  // Each parameter is either inline markup or a file name; every case must return null and leave
  // an error message.
  EXPECT_EQ(builder.Create(GetParam().xml, nullptr, nullptr, pm.get()), nullptr);
  EXPECT_FALSE(builder.GetLastError().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BadLayoutTest,
    ::testing::Values(BadLayout{"Unclosed", "<VerticalLayout><Button></VerticalLayout>"},
                      BadLayout{"NotXml", "<<<>>>"}, BadLayout{"Empty", ""},
                      BadLayout{"MissingFile", "no/such/file.xml"}, BadLayout{"Binary", "binary.xml"},
                      BadLayout{"WindowWithoutControls", "empty_window.xml"},
                      BadLayout{"OnlyUnknownTags", "<Window><Gadget/><Widget2/></Window>"}),
    [](const ::testing::TestParamInfo<BadLayout>& tc) { return std::string(tc.param.name); });

// A value that fails to parse is ignored. "#12345" has the wrong digit count, "red" is not a
// colour, padding needs four numbers, and "abc" and "-5" are rejected. A six-digit colour gets
// 0xFF alpha, and the "0x" form is also accepted.
TEST_F(BuilderTest, AttributeValuesThatDoNotParseLeaveTheControlAsItWas) {
  Build(R"(<VerticalLayout>
      <Control name="ok" bkcolor="#80112233" bordercolor="#445566" forecolor="0xFF010203" bordersize="2" padding="1,2,3,4"/>
      <Control name="bad" bkcolor="#12345" bordercolor="red" bordersize="x" padding="1,2" width="abc" height="-5"/>
    </VerticalLayout>)");
  CControlUI* ok = pm->FindControl("ok");
  EXPECT_EQ(ok->GetBkColor(), 0x80112233u);
  EXPECT_EQ(ok->GetBorderColor(), 0xFF445566u);
  EXPECT_EQ(ok->GetForeColor(), 0xFF010203u);
  EXPECT_EQ(ok->GetBorderSize(), 2);
  EXPECT_EQ(ok->GetPadding(), (RECT{1, 2, 3, 4}));
  CControlUI* bad = pm->FindControl("bad");
  EXPECT_EQ(bad->GetBkColor(), 0u);
  EXPECT_EQ(bad->GetBorderColor(), 0u);
  EXPECT_EQ(bad->GetBorderSize(), 0);
  EXPECT_EQ(bad->GetPadding(), (RECT{}));
  EXPECT_EQ(bad->GetFixedWidth(), 0);
  EXPECT_EQ(bad->GetFixedHeight(), 0);
}

class TextProvider : public IQueryControlText {
 public:
  // Answers only for "provided". A null return lets the lookup fall back to the loaded table, or
  // to the id itself.
  const char* QueryControlText(const char* id, const char*) override {
    return std::string_view(id) == "provided" ? "from the window" : nullptr;
  }
};

TEST_F(BuilderTest, ResourceTextsFollowTheLoadedTableAndReloadTextRepaintsThem) {
  WriteSkinFile("lan_en.xml", R"(<Language lang="en"><Text id="title" value="Settings"/><Text id="ok">OK</Text></Language>)");
  WriteSkinFile("lan_th.xml", R"(<Language lang="th"><Text id="title" value="การตั้งค่า"/></Language>)");
  WriteSkinFile("lan_bad.xml", R"(<Language><Text id="title" value="x")");
  CResourceManager* res = CResourceManager::GetInstance();
  ASSERT_TRUE(res->LoadLanguage("lan_en.xml"));
  Build(R"(<VerticalLayout>
      <Label name="t" resourcetext="true" text="title"/>
      <Label name="plain" text="title"/>
      <Button name="b" resourcetext="true" text="ok" tooltip="title"/>
      <Label name="p" resourcetext="true" text="provided"/>
    </VerticalLayout>)");
  // With resourcetext set, the text attribute is an id looked up in the loaded table. "plain"
  // lacks the flag and keeps the raw string.
  EXPECT_STREQ(pm->FindControl("t")->GetText(), "Settings");
  EXPECT_STREQ(pm->FindControl("plain")->GetText(), "title");
  EXPECT_STREQ(pm->FindControl("b")->GetText(), "OK");
  // The tooltip is looked up as an id too.
  EXPECT_STREQ(pm->FindControl("b")->GetToolTip(), "Settings");
  EXPECT_STREQ(pm->FindControl("p")->GetText(), "provided");  // no such id: the id itself

  TextProvider provider;
  res->SetTextQueryInterface(&provider);
  // The text changes without rebuilding the control, so the lookup happens each time the text is
  // read.
  EXPECT_STREQ(pm->FindControl("p")->GetText(), "from the window");
  res->SetTextQueryInterface(nullptr);

  // Painting clears the pending-update flag, so IsUpdateNeeded afterwards shows that ReloadText
  // asked for a repaint.
  pm->PaintNow();
  ASSERT_TRUE(res->LoadLanguage("lan_th.xml"));
  res->ReloadText();
  EXPECT_TRUE(pm->IsUpdateNeeded());
  EXPECT_STREQ(pm->FindControl("t")->GetText(), "การตั้งค่า");
  // The Thai table has no "ok", so the button falls back to the id itself.
  EXPECT_STREQ(pm->FindControl("b")->GetText(), "ok");
  EXPECT_STREQ(pango_language_to_string(res->GetTextLanguage()), "th");

  EXPECT_FALSE(res->LoadLanguage("lan_bad.xml"));
  // A failed load leaves no table in force, and every text falls back to its id.
  EXPECT_STREQ(pm->FindControl("t")->GetText(), "title");
}

}  // namespace
}  // namespace vantor::ui::test
