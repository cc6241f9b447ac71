#pragma once
// The pictures of the gallery skin (skin/gallery/images), drawn with cairo: line icons, check
// marks, a mouse seen from above with its lamp zones, selector icons and a wide picture to pan.
// The committed PNG files are this code's output; the gallery test keeps them in step.

#include <filesystem>
#include <string>
#include <vector>

namespace vantor::ui::test {

// Writes every picture into dir; returns the file names written.
std::vector<std::string> DrawGalleryArt(const std::filesystem::path& dir);

}  // namespace vantor::ui::test
