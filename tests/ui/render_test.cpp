// Drawing: colours and borders, image descriptions over PNG files, text shaping for the
// program's languages, and pictures that are missing or broken.

#include <cairo.h>

#include "ui_test_util.h"

namespace vantor::ui::test {
namespace {

// True when each of the four 8-bit channels, alpha included, differs by at most tolerance;
// 0xFF7F7FBF and 0xFF8080C0 differ by 1 per channel and match.
bool Near(uint32_t a, uint32_t b, int tolerance = 3) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

class RenderTest : public UiTest {
 protected:
  // A 20 x 20 picture in four opaque quarters: red, green / blue, white.
  void WriteQuarters(const std::string& name) {
    // Index i fills column i % 2 and row i / 2: red at (0,0), green at (10,0), blue at (0,10),
    // white at (10,10).
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    cairo_t* cr = cairo_create(s);
    const double colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
      cairo_set_source_rgb(cr, colours[i][0], colours[i][1], colours[i][2]);
      cairo_rectangle(cr, (i % 2) * 10, (i / 2) * 10, 10, 10);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Written into the skin folder so descriptions can name it by its bare file name.
    cairo_surface_write_to_png(s, (skinDir / name).c_str());
    cairo_surface_destroy(s);
  }
  // Builds the layout and returns a new surface, which each caller destroys.
  cairo_surface_t* Render(const std::string& xml, int cx, int cy) {
    Build(xml, cx, cy);
    return pm->RenderToSurface();
  }
};

// One image case: the name used as the test's suffix, the bkimage description, the pixel to sample
// and the colour expected there.
struct ImageCase {
  const char* name;
  const char* image;
  POINT at;
  uint32_t expected;
};

class ImageDrawTest : public RenderTest, public ::testing::WithParamInterface<ImageCase> {};

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kNavy = 0xFF000080;

TEST_P(ImageDrawTest, DrawsTheDescribedPartAtTheDescribedPlace) {
  WriteQuarters("q.png");
  WriteSkinFile("broken.png", "not a png at all");
  // The navy background shows wherever the image draws nothing.
  std::string xml = "<VerticalLayout><Control name=\"c\" width=\"100\" height=\"40\" bkcolor=\"#FF000080\" bkimage=\"";
  // Double quotes in a description are escaped so it stays inside the attribute.
  for (const char* p = GetParam().image; *p; ++p) xml += *p == '"' ? std::string("&quot;") : std::string(1, *p);
  xml += "\"/></VerticalLayout>";
  cairo_surface_t* s = Render(xml, 100, 40);
  const uint32_t got = PixelAt(s, GetParam().at.x, GetParam().at.y);
  EXPECT_TRUE(Near(got, GetParam().expected)) << std::hex << got << " instead of " << GetParam().expected;
  cairo_surface_destroy(s);
}

// The 20 x 20 picture stretched to 100 x 40 scales 5 across and 2 down, so (90,35) reads source
// (18,17), white, and (10,5) reads (2,2), red. A corner of 5 keeps the 5 x 5 corners unscaled:
// (97,2) reads (17,2), green. Fade 128 of white over navy gives about 0x7F, 0x7F, 0xBF. A source
// reaching past the picture keeps only its in-picture half, which covers the top-left 50 x 20.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, ImageDrawTest,
    ::testing::Values(ImageCase{"BareFileStretches", "q.png", {90, 35}, kWhite},
                      ImageCase{"BareFileTopLeft", "q.png", {10, 5}, kRed},
                      ImageCase{"Source", "file='q.png' source='10,0,20,10'", {10, 35}, kGreen},
                      ImageCase{"DestOutside", "file='q.png' dest='60,10,80,30'", {50, 20}, kNavy},
                      ImageCase{"DestInside", "file='q.png' dest='60,10,80,30'", {62, 28}, kBlue},
                      ImageCase{"CornerKeepsItsSize", "file='q.png' corner='5,5,5,5'", {97, 2}, kGreen},
                      ImageCase{"CornerBottomLeft", "file='q.png' corner='5,5,5,5'", {2, 37}, kBlue},
                      ImageCase{"Hole", "file='q.png' corner='5,5,5,5' hole='true'", {50, 20}, kNavy},
                      ImageCase{"Fade", "file='q.png' fade='128'", {90, 35}, 0xFF7F7FBF},
                      ImageCase{"Mask", "file='q.png' mask='#FFFF0000'", {10, 5}, kNavy},
                      ImageCase{"SourcePastTheEdgeIsClipped", "file='q.png' source='10,10,30,30'", {20, 10}, kWhite},
                      ImageCase{"SourcePastTheEdgeLeavesTheRest", "file='q.png' source='10,10,30,30'", {80, 30}, kNavy},
                      ImageCase{"MissingFile", "file='nothing.png'", {50, 20}, kNavy},
                      ImageCase{"BrokenFile", "broken.png", {50, 20}, kNavy}),
    [](const ::testing::TestParamInfo<ImageCase>& tc) { return std::string(tc.param.name); });

// Keys may come in any order and unknown ones are skipped; fade 300 is held at 255, a dest with
// two numbers is dropped, a bare name is trimmed and an unclosed quote runs to the end.
TEST_F(RenderTest, ImageDescriptionsParseKeysInAnyOrderAndIgnoreWhatTheyDoNotKnow) {
  const TDrawInfo info = ParseImageDescription(
      "corner='1,2,3,4' unknown='x' file='a b.png' dest='0,0,10,10' fade='300' xtiled='true' mask='#FF00FF00'");
  EXPECT_EQ(info.file, "a b.png");
  EXPECT_TRUE(info.hasDest);
  EXPECT_EQ(info.corner, (RECT{1, 2, 3, 4}));
  EXPECT_EQ(info.fade, 255);
  EXPECT_TRUE(info.xtiled);
  EXPECT_TRUE(info.hasMask);
  EXPECT_EQ(ParseImageDescription("  plain.png ").file, "plain.png");
  EXPECT_FALSE(ParseImageDescription("file='x.png' dest='1,2'").hasDest);
  EXPECT_EQ(ParseImageDescription("file='unterminated").file, "unterminated");
}

TEST_F(RenderTest, RoundedBackgroundsBordersAndTheFocusRingLandWhereTheyShould) {
  // The inset of 10 puts the edit at 10..190 by 10..50, so (10,10) is its corner, outside the
  // 12-pixel rounding, and (100,10) lies on its top border.
  cairo_surface_t* s = Render(R"(<VerticalLayout bkcolor="#FF121419" inset="10,10,10,10">
      <Edit name="e" height="40" bkcolor="#FF262A33" bordercolor="#FF323744" bordersize="1" borderround="12,12" focusbordercolor="#FFFF5A1F"/>
    </VerticalLayout>)",
                              200, 60);
  EXPECT_TRUE(Near(PixelAt(s, 10, 10), 0xFF121419));  // outside the rounded corner
  EXPECT_TRUE(Near(PixelAt(s, 100, 30), 0xFF262A33));
  // Border checks allow 8 per channel for antialiasing.
  EXPECT_TRUE(Near(PixelAt(s, 100, 10), 0xFF323744, 8));
  cairo_surface_destroy(s);
  // Focus swaps the border for focusbordercolor at the same spot.
  pm->FindControl("e")->SetFocus();
  s = pm->RenderToSurface();
  EXPECT_TRUE(Near(PixelAt(s, 100, 10), 0xFFFF5A1F, 8));
  cairo_surface_destroy(s);
  EXPECT_TRUE(pm->RenderToPng((skinDir / "shot.png").c_str()));
  // Saving into a folder that does not exist returns false.
  EXPECT_FALSE(pm->RenderToPng((skinDir / "no_such_dir" / "shot.png").c_str()));
}

// One script case: test name, sample text and the Pango language tag it is shaped for.
struct Script {
  const char* name;
  const char* text;
  const char* language;
};

class ScriptTest : public RenderTest, public ::testing::WithParamInterface<Script> {};

TEST_P(ScriptTest, EveryCharacterHasAGlyph) {
  // Only a paint manager is needed, for its font description; no layout is built.
  pm = std::make_unique<CPaintManagerUI>();
  PangoLanguage* language = pango_language_from_string(GetParam().language);
  LayoutPtr layout(CRenderEngine::CreateLayout(GetParam().text, pm->GetFontDesc(-1), false, language));
  // Zero unknown glyphs means the fonts found cover every character; a nonzero ink width means
  // something was drawn.
  EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.get()), 0);
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout.get(), &ink, nullptr);
  EXPECT_GT(ink.width, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, ScriptTest,
                         ::testing::Values(Script{"Latin", "DPI stage 2 · 800", "en"},
                                           Script{"Thai", "การตั้งค่าเมาส์ ปุ่มที่ ๒", "th"},
                                           Script{"SimplifiedChinese", "鼠标设置 宏编辑", "zh-cn"},
                                           Script{"TraditionalChinese", "滑鼠設定 巨集編輯", "zh-tw"},
                                           Script{"Japanese", "マウス設定", "ja"},
                                           Script{"Korean", "마우스 설정", "ko"},
                                           Script{"Russian", "Настройки мыши", "ru"}),
                         [](const ::testing::TestParamInfo<Script>& tc) { return std::string(tc.param.name); });

TEST_F(RenderTest, ChineseTakesItsOwnGlyphShapesWhenTheTextTableSaysSo) {
  // Both tables give the same Han characters, so only the language tag differs between the two
  // renders.
  WriteSkinFile("lan_cn.xml", R"(<Language lang="zh-cn"><Text id="t" value="直骨"/></Language>)");
  WriteSkinFile("lan_jp.xml", R"(<Language lang="ja"><Text id="t" value="直骨"/></Language>)");
  const std::string xml = R"(<VerticalLayout bkcolor="#FF000000"><Label resourcetext="true" text="t" font="0" textcolor="#FFFFFFFF"/></VerticalLayout>)";
  ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage("lan_cn.xml"));
  // The Chinese table is loaded before the build so the label's text resolves through it; the
  // 40-pixel font makes glyph differences cover enough pixels.
  Build(xml, 120, 60);
  pm->AddFont(0, "Noto Sans", 40, false, false, false);
  cairo_surface_t* chinese = pm->RenderToSurface();
  ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage("lan_jp.xml"));
  // The second table is loaded without rebuilding, and the same tree renders again under the
  // Japanese tag.
  cairo_surface_t* japanese = pm->RenderToSurface();
  int differing = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 120; ++x) differing += PixelAt(chinese, x, y) != PixelAt(japanese, x, y);
  }
  // More than 20 of the 7200 pixels differing shows that the two languages picked different glyph
  // shapes.
  EXPECT_GT(differing, 20);
  cairo_surface_destroy(chinese);
  cairo_surface_destroy(japanese);
}

TEST_F(RenderTest, PrivateFontFilesThatDoNotExistAreRefused) {
  EXPECT_FALSE(CResourceManager::LoadFontFile((skinDir / "Font" / "missing.ttf").string()));
  // An empty or absent folder, and then a folder holding only a file that is not a font, both load
  // 0 fonts.
  EXPECT_EQ(CResourceManager::LoadFontFolder((skinDir / "Font").string()), 0);
  WriteSkinFile("Font/fake.ttf", "definitely not a font");
  EXPECT_EQ(CResourceManager::LoadFontFolder((skinDir / "Font").string()), 0);
}

}  // namespace
}  // namespace vantor::ui::test
