#pragma once
// What the program keeps of the background the user chose ("main.ini", section "SKINIMAGE"),
// the checks a picture of the user's own passes before it becomes the background, and how a
// picture is fitted to the window without distortion.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windows/model/skin_change.h"

namespace vantor {

inline constexpr const char* kSkinIniFile = "main.ini";
inline constexpr const char* kSkinIniSection = "SKINIMAGE";
inline constexpr const char* kDefaultBackground = "common/background.png";

// "FLAGS": what kind of choice "IMAGE" (or "COLOR") holds.
enum class SkinFlag {
  Default = 0,   // the layout's background image
  Preset = 1,    // one of the skin's images, IMAGE its resource name
  Colour = 2,    // a plain colour, COLOR as 0xAARRGGBB
  Picture = 3,   // the user's own picture, IMAGE its full path
};

struct SkinIniValue {
  std::string key;
  std::string value;
};

// The keys to write for a choice, in order.
std::vector<SkinIniValue> SkinIniValues(SkinFlag flag, const SkinChangedParam& choice);

// The background a start shows from the three values read (empty when a key is missing):
// nothing when the layout's own background stays (nothing chosen, a reset, values that do not
// make sense).
std::optional<SkinChangedParam> SkinChoiceFromIni(std::string_view flags, std::string_view image,
                                                  std::string_view colour);

// "0xAARRGGBB" both ways.
std::string FormatSkinColour(uint32_t argb);
std::optional<uint32_t> ParseSkinColour(std::string_view text);

// Limits of a picture the user brings: the file and the pixels it decodes to.
inline constexpr uint64_t kMaxPictureFileBytes = 32ull * 1024 * 1024;
inline constexpr uint32_t kMaxPictureSide = 8192;

enum class PictureStatus {
  Ok,
  Missing,     // gone, or not a regular file
  Unreadable,  // no permission, read error
  NotAnImage,  // not a PNG picture
  TooLarge,    // file or pixel size above the limits
};

struct PictureCheck {
  PictureStatus status = PictureStatus::Unreadable;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Looks at the file's size and its PNG header only; the pixels are decoded by whoever shows it.
PictureCheck CheckPicture(const std::string& path);
// The same for the first bytes of a file (at least the signature and the header chunk).
PictureCheck CheckPictureHeader(std::string_view bytes);

// The part of a width x height picture that fills an area of areaWidth x areaHeight when scaled
// evenly: the whole picture's width or height, cut at the middle of the other side. Left, top,
// right, bottom in picture pixels.
struct PictureCrop {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const PictureCrop&) const = default;
};
PictureCrop CoverCrop(int width, int height, int areaWidth, int areaHeight);

}  // namespace vantor
