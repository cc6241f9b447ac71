/*
 * Tests the skin settings model in several ways. Values written for each skin choice are read
 * back, and ini values that must be rejected are checked. It also covers the PNG header check, the
 * file check on real files in a temporary folder, and the centred crop that fills an area.
 * PngHeader builds each header, so every case only states the picture size it wants.
 */
#include "windows/model/skin_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vantor {
namespace {

// The first 24 bytes of a PNG file of that size.
std::string PngHeader(uint32_t width, uint32_t height) {
  // The eight-byte PNG signature. The IHDR length, the chunk name and the two dimensions that
  // follow bring it to 24 bytes, which is enough for CheckPictureHeader to read a size.
  std::string bytes("\x89PNG\r\n\x1a\n", 8);
  auto be32 = [&bytes](uint32_t v) {
    // Most significant byte first, as PNG stores integers: 0x00000500 appends 00 00 05 00.
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
  };
  // The length field of the IHDR chunk, whose data is 13 bytes long.
  be32(13);
  bytes += "IHDR";
  be32(width);
  be32(height);
  return bytes;
}

TEST(SkinIniTest, ChoicesComeBackFromTheValuesKeptForThem) {
  const SkinChangedParam preset{false, 0, "bg/dusk.png"};
  const SkinChangedParam colour{true, 0xFF1E2433, ""};
  const SkinChangedParam picture{false, 0, "/home/u/My Pictures/cat's.png"};
  struct Case {
    SkinFlag flag;
    SkinChangedParam choice;
    std::optional<SkinChangedParam> restored;
  } cases[] = {
      {SkinFlag::Preset, preset, preset},
      {SkinFlag::Colour, colour, colour},
      {SkinFlag::Picture, picture, picture},
      {SkinFlag::Default, SkinChangedParam{false, 0, kDefaultBackground}, std::nullopt},
  };
  // Each choice goes out through SkinIniValues and comes back through SkinChoiceFromIni. A reset
  // comes back as nothing, which leaves the layout's background.
  for (const Case& c : cases) {
    std::string flags, image, colourText;
    for (const SkinIniValue& v : SkinIniValues(c.flag, c.choice)) {
      // Only these three keys may be written; any other is reported as a test failure.
      if (v.key == "FLAGS") flags = v.value;
      else if (v.key == "IMAGE") image = v.value;
      else if (v.key == "COLOR") colourText = v.value;
      else ADD_FAILURE() << "unexpected key " << v.key;
    }
    // FLAGS holds the flag's underlying number in decimal.
    EXPECT_EQ(flags, std::to_string(static_cast<int>(c.flag)));
    EXPECT_EQ(SkinChoiceFromIni(flags, image, colourText), c.restored) << flags;
  }
  // The keys a reset and a preset write are the ones other tools read.
  EXPECT_EQ(SkinIniValues(SkinFlag::Default, {})[1].value, "common/background.png");
}

TEST(SkinIniTest, ValuesThatMakeNoSenseLeaveTheLayoutsBackground) {
  struct Case {
    const char* flags;
    const char* image;
    const char* colour;
  } cases[] = {
      {"", "bg/dusk.png", ""},   {"x", "bg/dusk.png", ""},        {"1", "", ""},
      {"3", "", ""},             {"2", "", "red"},                {"2", "", "0xFF12"},
      {"2", "", "0xGG112233"},   {"9", "bg/dusk.png", "0xFF000000"}, {"-1", "bg/dusk.png", ""},
  };
  // Each case must yield nothing: an empty, non-numeric, negative or unknown flag, a flag whose
  // value is empty, or colour text that is a word, too short or not hex.
  for (const Case& c : cases) EXPECT_EQ(SkinChoiceFromIni(c.flags, c.image, c.colour), std::nullopt) << c.flags << c.colour;
}

TEST(PictureCheckTest, HeadersTellWhatCanBeShown) {
  struct Case {
    std::string bytes;
    PictureStatus status;
  } cases[] = {
      {PngHeader(1920, 1080), PictureStatus::Ok},
      {PngHeader(8192, 8192), PictureStatus::Ok},
      {PngHeader(8193, 10), PictureStatus::TooLarge},
      {PngHeader(10, 100000), PictureStatus::TooLarge},
      {PngHeader(0, 10), PictureStatus::NotAnImage},
      {PngHeader(100, 100).substr(0, 20), PictureStatus::NotAnImage},
      {"GIF89a" + std::string(30, '\0'), PictureStatus::NotAnImage},
      {"\xFF\xD8\xFF\xE0" + std::string(30, '\0'), PictureStatus::NotAnImage},
      {"", PictureStatus::NotAnImage},
  };
  // 8192 still fits, but a width of 8193 or a height of 100000 is too large. A zero dimension, a
  // header cut to 20 bytes, headers of other formats and empty input are not images.
  for (const Case& c : cases) EXPECT_EQ(CheckPictureHeader(c.bytes).status, c.status) << c.bytes.size();
  // Besides the status, the check reports the size it read from the header.
  const PictureCheck ok = CheckPictureHeader(PngHeader(640, 480));
  EXPECT_EQ(ok.width, 640u);
  EXPECT_EQ(ok.height, 480u);
}

TEST(PictureCheckTest, FilesThatAreGoneTooBigOrNoPictures) {
  char pattern[] = "/tmp/vantor-picture-XXXXXX";
  // mkdtemp replaces the XXXXXX in pattern and creates a folder that only this run uses;
  // remove_all deletes it at the end.
  const std::filesystem::path folder = mkdtemp(pattern);
  // 24 header bytes plus 100 zeros, grown to 200 bytes below, well under the size limit.
  std::ofstream(folder / "good.png", std::ios::binary) << PngHeader(800, 600) << std::string(100, '\0');
  std::ofstream(folder / "text.png") << "not a picture at all, but long enough to be looked at";
  std::filesystem::resize_file(folder / "good.png", 200);
  {
    std::ofstream(folder / "huge.png", std::ios::binary) << PngHeader(800, 600);
  }
  // One byte past the limit gives TooLarge, although the header is a valid 800x600 PNG.
  std::filesystem::resize_file(folder / "huge.png", kMaxPictureFileBytes + 1);
  struct Case {
    std::string name;
    PictureStatus status;
  } cases[] = {
      {"good.png", PictureStatus::Ok},     {"text.png", PictureStatus::NotAnImage},
      {"huge.png", PictureStatus::TooLarge}, {"gone.png", PictureStatus::Missing},
      {"", PictureStatus::Missing},         // the folder itself
  };
  // gone.png is never created, so it reports Missing.
  for (const Case& c : cases) EXPECT_EQ(CheckPicture((folder / c.name).string()).status, c.status) << c.name;
  // An empty path reports Missing as well.
  EXPECT_EQ(CheckPicture("").status, PictureStatus::Missing);
  std::filesystem::remove_all(folder);
}

TEST(CoverCropTest, ThePictureFillsTheAreaWithoutDistortion) {
  struct Case {
    int width, height, areaWidth, areaHeight;
    PictureCrop crop;
  } cases[] = {
      {1500, 960, 1000, 640, {0, 0, 1500, 960}},      // the same proportions: all of it
      {2000, 640, 1000, 640, {500, 0, 1500, 640}},    // too wide: the middle of the width
      {1000, 1000, 1000, 640, {0, 180, 1000, 820}},   // too tall: the middle of the height
      {1, 1000, 1000, 640, {0, 499, 1, 500}},         // never an empty source
      {0, 100, 1000, 640, {0, 0, 0, 100}},            // nothing to crop
  };
  // Crops are left, top, right, bottom; the area's shape is 1000/640 = 1.5625. For 2000x640 the
  // crop width is 640 × 1.5625 = 1000, starting at (2000 − 1000) / 2 = 500. For 1000x1000 the crop
  // height is 1000 / 1.5625 = 640, starting at (1000 − 640) / 2 = 180.
  for (const Case& c : cases) {
    EXPECT_EQ(CoverCrop(c.width, c.height, c.areaWidth, c.areaHeight), c.crop) << c.width << "x" << c.height;
    const PictureCrop crop = CoverCrop(c.width, c.height, c.areaWidth, c.areaHeight);
    // Sources only a few pixels wide are skipped, since a one-pixel crop cannot match the area's
    // ratio after rounding.
    if (c.width > 10 && c.height > 10) {
      // Kept proportions: the crop's shape is the area's, to within a pixel.
      const double cropRatio = double(crop.right - crop.left) / (crop.bottom - crop.top);
      EXPECT_NEAR(cropRatio, double(c.areaWidth) / c.areaHeight, 0.01) << c.width << "x" << c.height;
    }
  }
}

}  // namespace
}  // namespace vantor
