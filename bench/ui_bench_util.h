#pragma once
// Shared by the toolkit benchmarks: the gallery skin's folder, a keyboard-sized page, and a
// window that shows a layout text.

#include <filesystem>
#include <string>

#include "controls/custom_controls.h"
#include "ui/ui.h"

namespace vantor::ui::bench {

inline std::filesystem::path GallerySkin() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "skin" / "gallery";
}

// The largest page the program has: the gallery's settings beside a keyboard picture with a
// key button and a lamp button for each of its 126 keys.
inline std::string LargestPage() {
  std::string keys;
  for (int i = 0; i < 126; ++i) {
    const int x = 10 + (i % 21) * 22, y = 10 + (i / 21) * 24;
    const std::string pos = std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x + 20) + "," + std::to_string(y + 22);
    keys += "<DeviceKeyButton name=\"key_" + std::to_string(i) + "\" style=\"key\" pos=\"" + pos + "\"/>";
    keys += "<DeviceKeyButton name=\"light_" + std::to_string(i) + "\" style=\"lamp\" pos=\"" + pos + "\" lightimage=\"images/lamp_logo.png\"/>";
  }
  std::string xml;
  {
    std::FILE* f = std::fopen((GallerySkin() / "gallery.xml").c_str(), "rb");
    if (!f) return {};
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) xml.append(buffer, n);
    std::fclose(f);
  }
  const std::string anchor = "<SelectPanel name=\"mouse_device_key_light\"";
  const size_t at = xml.find(anchor);
  if (at == std::string::npos) return {};
  xml.insert(at, "<SelectPanel name=\"device_key_light\" height=\"160\">" + keys + "</SelectPanel>");
  return xml;
}

class LayoutWindow : public WindowImplBase {
 public:
  explicit LayoutWindow(std::string xml) : xml_(std::move(xml)) {}
  CDuiString GetSkinFile() override { return xml_.c_str(); }
  const char* GetWindowClassName() const override { return "BenchWindow"; }
  CPaintManagerUI& PM() { return m_pm; }

 private:
  std::string xml_;
};

}  // namespace vantor::ui::bench
