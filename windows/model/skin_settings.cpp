/*
 * Turns a background choice into the "SKINIMAGE" key/value pairs and back, checks a user's picture
 * by its file size and PNG header, and computes the centred crop that lets a picture cover an area
 * at even scale. For Preset, Picture and Colour, SkinChoiceFromIni reads back what SkinIniValues
 * writes. Default writes the default image but reads back as no choice. CheckPicture stats the
 * file and reads only the header bytes, then hands them to CheckPictureHeader for the format and
 * size tests.
 */
#include "windows/model/skin_settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>

namespace vantor {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Signature, chunk length, "IHDR", width, height.
constexpr size_t kPngHeaderBytes = 8 + 4 + 4 + 4 + 4;

// Reads four bytes starting at at as an unsigned big-endian number; the caller must ensure at + 4
// does not pass the end of bytes.
uint32_t BigEndian32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// Accepts only text that is wholly a decimal int: "3" gives 3, while "3x", " 3" or a value beyond
// the int range fail.
bool IsNumber(std::string_view text, int& out) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string FormatSkinColour(uint32_t argb) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", argb);
  return text;
}

std::optional<uint32_t> ParseSkinColour(std::string_view text) {
  // Exactly ten characters: "0x" or "0X" followed by eight hex digits in either case, as
  // FormatSkinColour writes them.
  if (text.size() != 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<SkinIniValue> SkinIniValues(SkinFlag flag, const SkinChangedParam& choice) {
  // FLAGS always comes first, as the enum's decimal value, so Colour is written as "2".
  std::vector<SkinIniValue> values{{"FLAGS", std::to_string(static_cast<int>(flag))}};
  switch (flag) {
    case SkinFlag::Default:
      // A reset stores the default resource name in IMAGE rather than leaving the old value; FLAGS
      // 0 still reads back as no choice.
      values.push_back({"IMAGE", kDefaultBackground});
      break;
    case SkinFlag::Preset:
    case SkinFlag::Picture:
      values.push_back({"IMAGE", choice.image});
      break;
    case SkinFlag::Colour:
      values.push_back({"COLOR", FormatSkinColour(choice.colour)});
      break;
  }
  return values;
}

std::optional<SkinChangedParam> SkinChoiceFromIni(std::string_view flags, std::string_view image,
                                                  std::string_view colour) {
  int flag = 0;
  if (!IsNumber(flags, flag)) return std::nullopt;
  // A number outside 0..3 reaches default and gives no choice, as Default does.
  switch (static_cast<SkinFlag>(flag)) {
    case SkinFlag::Preset:
    case SkinFlag::Picture:
      if (image.empty()) return std::nullopt;
      return SkinChangedParam{false, 0, std::string(image)};
    case SkinFlag::Colour:
      if (const std::optional<uint32_t> argb = ParseSkinColour(colour)) return SkinChangedParam{true, *argb, {}};
      return std::nullopt;
    case SkinFlag::Default:
    default:
      return std::nullopt;
  }
}

PictureCheck CheckPictureHeader(std::string_view bytes) {
  PictureCheck check;
  check.status = PictureStatus::NotAnImage;
  // Bytes too short for the signature plus the IHDR length, type, width and height, or not
  // starting with the signature, are not an image.
  if (bytes.size() < kPngHeaderBytes || !std::equal(std::begin(kPngSignature), std::end(kPngSignature),
                                                    reinterpret_cast<const unsigned char*>(bytes.data()))) {
    return check;
  }
  // The first chunk must be IHDR with its fixed data length of 13.
  if (BigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return check;
  check.width = BigEndian32(bytes, 16);
  check.height = BigEndian32(bytes, 20);
  // A zero side keeps the status NotAnImage but still reports the width and height that were read.
  if (check.width == 0 || check.height == 0) return check;
  // Either side above 8192 makes the picture TooLarge: 9000 x 100 is TooLarge, 8192 x 8192 is Ok.
  check.status = check.width > kMaxPictureSide || check.height > kMaxPictureSide ? PictureStatus::TooLarge
                                                                                  : PictureStatus::Ok;
  return check;
}

PictureCheck CheckPicture(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) {
    // A stat failure with EACCES is Unreadable; every other failure, and an empty path, is
    // Missing.
    return {errno == EACCES ? PictureStatus::Unreadable : PictureStatus::Missing, 0, 0};
  }
  if (!S_ISREG(info.st_mode)) return {PictureStatus::Missing, 0, 0};
  // The size is checked before opening, so a file above 32 MiB is never read.
  if (static_cast<uint64_t>(info.st_size) > kMaxPictureFileBytes) return {PictureStatus::TooLarge, 0, 0};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {PictureStatus::Unreadable, 0, 0};
  std::string head(kPngHeaderBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A file shorter than the header leaves fewer bytes here, and CheckPictureHeader then reports
  // NotAnImage.
  head.resize(static_cast<size_t>(in.gcount()));
  return CheckPictureHeader(head);
}

PictureCrop CoverCrop(int width, int height, int areaWidth, int areaHeight) {
  // Any non-positive side gives back the whole picture, with negative picture sides clamped to 0.
  if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return {0, 0, std::max(width, 0), std::max(height, 0)};
  // Compare width / height with areaWidth / areaHeight without rounding.
  const int64_t pictureWide = int64_t{width} * areaHeight;
  const int64_t areaWide = int64_t{areaWidth} * height;
  // The cross products are taken in 64 bits so two int sides cannot overflow.
  if (pictureWide > areaWide) {
    // Wider than the area: the full height, the middle of the width.
    const int keep = static_cast<int>(std::max<int64_t>(1, areaWide / areaHeight));
    const int left = (width - keep) / 2;
    return {left, 0, left + keep, height};
  }
  // Otherwise, including equal proportions, rows are cut: 1000 x 1000 in 630 x 500 keeps 1000 *
  // 500 / 630 = 793 rows, top 103, giving 0, 103, 1000, 896; at least one row or column is always
  // kept.
  const int keep = static_cast<int>(std::max<int64_t>(1, pictureWide / areaWidth));
  const int top = (height - keep) / 2;
  return {0, top, width, top + keep};
}

}  // namespace vantor
