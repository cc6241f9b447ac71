#pragma once
// Shared pieces of the toolkit tests: a fixture that gives the toolkit a message loop on a
// manual clock and a scratch skin folder, a notification recorder and input helpers that send
// window messages the way a window would.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/message_loop.h"
#include "ui/ui.h"

namespace vantor::ui::test {

// The 0xAARRGGBB pixel at (x, y) of an image surface.
inline uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                           y * cairo_image_surface_get_stride(surface))[x];
}

struct Notice {
  std::string type;
  std::string sender;
  WParam wParam = 0;
  LParam lParam = 0;
};

class NotifyRecorder : public INotifyUI {
 public:
  void Notify(TNotifyUI& msg) override {
    got.push_back({msg.sType.str(), msg.pSender ? msg.pSender->GetName().str() : std::string(), msg.wParam, msg.lParam});
  }
  // The notices of one type, in order.
  std::vector<Notice> Of(const std::string& type) const {
    std::vector<Notice> out;
    for (const Notice& n : got) {
      if (n.type == type) out.push_back(n);
    }
    return out;
  }
  size_t Count(const std::string& type, const std::string& sender) const {
    size_t n = 0;
    for (const Notice& notice : got) n += notice.type == type && notice.sender == sender;
    return n;
  }
  std::vector<Notice> got;
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds xml into a fresh headless tree of size cx x cy and lays it out.
  CControlUI* Build(const std::string& xml, int cx = 800, int cy = 600, IDialogBuilderCallback* callback = nullptr);
  // Writes a file into the scratch skin folder.
  std::string WriteSkinFile(const std::string& name, const std::string& content);

  // Window messages as a window hands them to its paint manager.
  void Send(uint32_t msg, WParam w = 0, LParam l = 0);
  void MouseMove(POINT pt, uint16_t keys = 0);
  void Press(POINT pt, uint16_t keys = 0);
  void Release(POINT pt, uint16_t keys = 0);
  void Click(POINT pt, uint16_t keys = 0);
  void Click(CControlUI* control, uint16_t keys = 0);
  void DoubleClick(POINT pt);
  void Key(uint32_t vk, uint16_t modifiers = 0);
  void Type(const std::string& utf8);

 public:
  static POINT Centre(const CControlUI* control);

 protected:
  template <typename T>
  T* Find(const char* name) {
    CControlUI* c = pm->FindControl(name);
    return c ? dynamic_cast<T*>(c) : nullptr;
  }

  ManualClock clock;
  vantor::MessageLoop loop{clock};
  std::filesystem::path skinDir;
  std::unique_ptr<CPaintManagerUI> pm;
  NotifyRecorder notes;
};

}  // namespace vantor::ui::test
