/*
 * Implements the fixture and its helpers. SetUp clears the toolkit's shared images, fonts and
 * resources and points it at a fresh scratch folder, and TearDown undoes this. Build makes a new
 * paint manager for each layout. The input helpers all go through Send, which calls the manager's
 * handlers directly and lays out again after each message, so every call sees settled positions.
 */
#include "ui_test_util.h"

#include <unistd.h>

#include <fstream>

namespace vantor::ui::test {

void UiTest::SetUp() {
  CPaintManagerUI::SetMessageLoop(&loop);
  // Resources, images and shared fonts belong to the whole process, so they are cleared to keep
  // one test from seeing another's.
  CResourceManager::GetInstance()->Release();
  CPaintManagerUI::RemoveAllImages();
  CPaintManagerUI::RemoveAllSharedFonts();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The pid and the suite and test names keep parallel runs and parameterised cases apart;
  // anything left under the same name by an earlier run is removed first.
  skinDir = std::filesystem::temp_directory_path() /
            ("vantor_ui_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
  std::filesystem::remove_all(skinDir);
  std::filesystem::create_directories(skinDir);
  // Relative file names in skins, such as a bare "q.png", resolve inside this folder.
  CPaintManagerUI::SetResourcePath(skinDir.c_str());
}

void UiTest::TearDown() {
  // The tree is destroyed before the shared images are removed and the loop is detached.
  pm.reset();
  CPaintManagerUI::RemoveAllImages();
  CResourceManager::GetInstance()->Release();
  CPaintManagerUI::SetMessageLoop(nullptr);
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of TearDown.
  std::filesystem::remove_all(skinDir, ec);
}

CControlUI* UiTest::Build(const std::string& xml, int cx, int cy, IDialogBuilderCallback* callback) {
  pm = std::make_unique<CPaintManagerUI>();
  pm->SetClientSize(SIZE{cx, cy});
  CDialogBuilder builder;
  CControlUI* root = builder.Create(xml.c_str(), nullptr, callback, pm.get());
  // A failed build fails the test with the builder's own error, and null comes back.
  EXPECT_NE(root, nullptr) << builder.GetLastError();
  if (!root) return nullptr;
  pm->AttachDialog(root);
  pm->AddNotifier(&notes);
  // Laying out here gives every control its position before the test reads or clicks it.
  pm->UpdateLayout();
  return root;
}

std::string UiTest::WriteSkinFile(const std::string& name, const std::string& content) {
  const std::filesystem::path path = skinDir / name;
  // Parent folders are created first, so names with folders such as "Font/fake.ttf" work.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

void UiTest::Send(uint32_t msg, WParam w, LParam l) {
  LResult result = 0;
  // A message the pre-handler consumes never reaches MessageHandler.
  if (!pm->PreMessageHandler(msg, w, l, result)) pm->MessageHandler(msg, w, l, result);
  pm->UpdateLayout();
}

void UiTest::MouseMove(POINT pt, uint16_t keys) { Send(WM_MOUSEMOVE, keys, MakeLParam(pt.x, pt.y)); }
void UiTest::Press(POINT pt, uint16_t keys) {
  MouseMove(pt, keys);
  // Press moves first so the control under the point is hot when the button goes down.
  Send(WM_LBUTTONDOWN, keys | MK_LBUTTON, MakeLParam(pt.x, pt.y));
}
void UiTest::Release(POINT pt, uint16_t keys) { Send(WM_LBUTTONUP, keys, MakeLParam(pt.x, pt.y)); }
void UiTest::Click(POINT pt, uint16_t keys) {
  Press(pt, keys);
  Release(pt, keys);
}
void UiTest::Click(CControlUI* control, uint16_t keys) {
  ASSERT_NE(control, nullptr);
  Click(Centre(control), keys);
}
void UiTest::DoubleClick(POINT pt) {
  Click(pt);
  // Down, up, double-click, up is the order a window receives for a double click.
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(pt.x, pt.y));
  Release(pt);
}

void UiTest::Key(uint32_t vk, uint16_t modifiers) {
  if (modifiers & MK_CONTROL) Send(WM_KEYDOWN, VK_CONTROL);
  if (modifiers & MK_SHIFT) Send(WM_KEYDOWN, VK_SHIFT);
  Send(WM_KEYDOWN, vk);
  Send(WM_KEYUP, vk);
  if (modifiers & MK_SHIFT) Send(WM_KEYUP, VK_SHIFT);
  // Modifiers go down before the key and come up after it, in reverse order.
  if (modifiers & MK_CONTROL) Send(WM_KEYUP, VK_CONTROL);
}

void UiTest::Type(const std::string& utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const size_t next = Utf8Next(utf8, i);
    uint32_t cp = static_cast<unsigned char>(utf8[i]);
    const size_t len = next - i;
    if (len > 1) {
      // The lead byte keeps 7 - len bits and each continuation byte adds 6 more: E0 B8 81 gives
      // 0x0, then 0x38, then 0xE01.
      cp &= 0xFFu >> (len + 1);
      for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    Send(WM_CHAR, cp);
    i = next;
  }
}

POINT UiTest::Centre(const CControlUI* control) {
  const RECT& rc = control->GetPos();
  // Integer midpoint: {0,0,400,40} gives (200,20).
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

}  // namespace vantor::ui::test
