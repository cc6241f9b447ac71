/*
 * Drives the recoil panel of the demo mouse's page through the main window. It sends the panel the
 * same click, select, focus and text notifications its controls would send, then checks what it
 * shows, what it writes to each weapon's working pattern file and what the simulated mouse
 * receives on save. The fixture installs a file chooser that answers from a field and logs its
 * requests, and ShownMessages confirms any message box while recording its text. Each panel test
 * calls OpenWithMouse first, since every helper looks up controls below the mouse page. A separate
 * test places a path picture in fixed rectangles and checks how it scales the path.
 */
#include "macros/recoil_panel.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/folders.h"
#include "devices/mouse_page.h"
#include "macros/recoil_path.h"
#include "platform/file_chooser.h"
#include "profiles/model/json_file.h"
#include "sim/sim_mouse.h"
#include "tests/app/app_test_util.h"
#include "ui/ui_container.h"
#include "ui/ui_edit.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "windows/message_box.h"

namespace vantor {
namespace {

using app_test::MainWindowFixture;

// Index of the mouse page among the window's selector items; Page() casts whatever page sits
// there.
constexpr int kMouseItem = 0;

class AnsweringChooser : public FileChooser {
 public:
  // Records every request and returns the preset answer; an empty answer acts as a cancelled
  // dialog.
  std::optional<std::string> Choose(const FileChooserRequest& request) override {
    requests.push_back(request);
    return answer;
  }
  bool Available() override { return true; }

  std::optional<std::string> answer;
  std::vector<FileChooserRequest> requests;
};

// The texts of the message boxes shown while it lives; each is confirmed.
class ShownMessages {
 public:
  ShownMessages() {
    // Reads the box's text, then presses its confirm button, or closes the box when it has none,
    // so no test waits on an open dialog.
    SetMessageBoxObserver([this](CMsgWnd& box) {
      texts.push_back(box.GetMessageText().GetData());
      if (ui::CControlUI* ok = box.GetPaintManager()->FindControl("confirm_btn")) ok->Activate();
      else box.Close(0);
    });
  }
  // The observer lambda captures this, so it is removed here, and copying is deleted to keep a
  // single owner of that capture.
  ~ShownMessages() { SetMessageBoxObserver(nullptr); }
  ShownMessages(const ShownMessages&) = delete;
  ShownMessages& operator=(const ShownMessages&) = delete;
  std::vector<std::string> texts;
};

std::string Bytes(const std::string& path) { return ReadWholeFile(path).bytes; }
// Working copies live in the user data folder's mouse subfolder and factory copies in the default
// data folder; both use the same file name for weapon g.
std::string WorkingPath(int g) { return UserDataFolder("mouse") + RecoilPatternFileName(g); }
std::string FactoryPath(int g) { return DefaultDataFolder() + RecoilPatternFileName(g); }

// A pattern of 30 bullets where bullet b moves left b + seed and up 1, then waits 60 ms; with a
// member of its own.
std::string MyPattern(int seed) {
  Json::Value document(Json::objectValue);
  document["Owner"] = "me";
  // Example: seed 40 makes bullet 3 move 43 left, which the weapon test expects the editor to
  // show.
  for (int b = 0; b < kRecoilBulletCount; ++b) WriteRecoilBullet(document, b, {true, b + seed, true, 1, 60});
  return JsonFile::StyledText(document);
}

// "Action Button Delay Type" of event i of pattern g's working copy.
std::string StoredEvent(int g, int i) {
  // Reads the file anew on each call, so it sees whatever the panel has written so far.
  const Json::Value e = JsonFile::Read(WorkingPath(g))["Events"][i];
  return e["Action"].asString() + " " + std::to_string(e["Button"].asInt()) + " " + std::to_string(e["Delay"].asInt()) +
         " " + std::to_string(e["Type"].asInt());
}

class RecoilPanelTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // Import and export dialogs are answered by the test's chooser rather than a real one.
    services.fileChooser = chooser;
  }

  void OpenWithMouse() {
    Open();
    demo.Plug("mouse");
    // Waits for the page to become active and for its key map to fill before the panel is looked
    // up.
    ASSERT_TRUE(RunUntil([&] { return window->ActivePage() == Page(); }));
    ASSERT_TRUE(RunUntil([&] { return !Page()->KeyMapA().empty(); }));
    ASSERT_NE(Panel(), nullptr);
  }

  CBrevinMouseDevice* Page() {
    return dynamic_cast<CBrevinMouseDevice*>(window->SelectorItem(kMouseItem)->GetPage());
  }
  CShootControlUI* Panel() { return Page()->GetShootPanel(); }
  ui::CControlUI* PanelControl(const std::string& name) {
    ui::CControlUI* control = window->GetPaintManager()->FindSubControlByName(Page(), name.c_str());
    // A missing control is reported with its name, so the failing lookup is identifiable.
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  ui::COptionUI* Option(const std::string& name) {
    return static_cast<ui::COptionUI*>(PanelControl(name)->GetInterface("Option"));
  }
  std::string Text(const std::string& name) { return PanelControl(name)->GetText().GetData(); }
  std::string RawText(const std::string& name) { return PanelControl(name)->GetRawText().GetData(); }

  // Hands the message straight to the window's Notify, as if the named control had sent it.
  void Send(const std::string& name, const char* type) {
    ui::TNotifyUI msg;
    msg.sType = type;
    msg.pSender = PanelControl(name);
    window->Notify(msg);
  }
  void Click(const std::string& name) { Send(name, ui::DUI_MSGTYPE_CLICK); }
  // The user picks an option of a group (it is selected, then notifies).
  void Choose(const std::string& name) {
    // The option is selected first, so the panel already finds it chosen when it handles the
    // notification.
    Option(name)->Selected(true, false);
    Send(name, ui::DUI_MSGTYPE_SELECTCHANGED);
  }
  void Toggle(const std::string& name) {
    Option(name)->Selected(!Option(name)->IsSelected(), false);
    Send(name, ui::DUI_MSGTYPE_SELECTCHANGED);
  }
  // Typed into an edit, which then loses the focus.
  void Type(const std::string& name, const std::string& text) {
    PanelControl(name)->SetText(text.c_str());
    Send(name, ui::DUI_MSGTYPE_KILLFOCUS);
  }
  // What the editor shows: x check, x, y check, y, delay.
  RecoilBullet Shown() {
    // stoi throws on text that is not a number, so this expects all three edits to hold numbers.
    return {Option("bullet_x_check")->IsSelected(), std::stoi(Text("bullet_x_eidt")),
            Option("bullet_y_check")->IsSelected(), std::stoi(Text("bullet_y_eidt")), std::stoi(Text("bullet_delay_eidt"))};
  }

  std::shared_ptr<AnsweringChooser> chooser = std::make_shared<AnsweringChooser>();
};

TEST_F(RecoilPanelTest, ADeletedPatternIsRestoredAtStartAndTheOthersKept) {
  std::filesystem::create_directories(UserDataFolder("mouse"));
  // Weapon 1 has no working copy, so opening must create it from the factory copy and leave the
  // three written ones byte for byte.
  for (int g : {0, 2, 3}) ASSERT_TRUE(WriteFileAtomic(WorkingPath(g), MyPattern(g)));
  OpenWithMouse();
  EXPECT_EQ(Bytes(WorkingPath(1)), Bytes(FactoryPath(1)));
  ASSERT_FALSE(Bytes(FactoryPath(1)).empty());
  for (int g : {0, 2, 3}) EXPECT_EQ(Bytes(WorkingPath(g)), MyPattern(g)) << g;

  // The page showed weapon 1, bullet 1.
  EXPECT_EQ(Panel()->CurrentPattern(), 0);
  EXPECT_EQ(Panel()->CurrentBullet(), 0);
  EXPECT_TRUE(Option("shoot_gun_op_0")->IsSelected());
  EXPECT_TRUE(Option("bullet_op_0")->IsSelected());
  EXPECT_EQ(Text("bullet_select_index"), "1");
  // With MyPattern(0), bullet 0 moves 0 left and 1 up and then waits 60 ms.
  EXPECT_EQ(Shown(), (RecoilBullet{true, 0, true, 1, 60}));
  EXPECT_EQ(RawText("bullet_x_check"), "mouse_move_to_left_text");
  EXPECT_EQ(RawText("bullet_y_check"), "mouse_move_to_up_text");
}

TEST_F(RecoilPanelTest, TwelveTypedWithLeftCheckedWritesTheHorizontalMoves) {
  OpenWithMouse();
  Choose("bullet_op_4");
  // Left is made checked whatever the stored pattern had, so the written events are predictable.
  if (!Option("bullet_x_check")->IsSelected()) Toggle("bullet_x_check");
  Type("bullet_x_eidt", "12");
  const int b = 4;
  // Each bullet takes six events starting at 6 * b; for b = 4 the horizontal move is event 26,
  // with 12 as its Button value.
  EXPECT_EQ(StoredEvent(0, 6 * b + 2), "down 12 5 4");
  EXPECT_EQ(StoredEvent(0, 6 * b + 4), "down 0 0 4");
  EXPECT_EQ(StoredEvent(0, 6 * b), "down 1 10 1");
  EXPECT_EQ(StoredEvent(0, 6 * b + 1), "up 1 0 1");

  // The other two edits keep what the bullet had; a number beyond the mouse's 8 bits is held
  // at 255 and shown so.
  const RecoilBullet before = Panel()->Files().Bullet(0, b);
  Type("bullet_y_eidt", "300");
  Type("bullet_delay_eidt", "abc");
  // The typed 300 is clamped to 255, and delay text that is not a number becomes 0.
  EXPECT_EQ(Panel()->Files().Bullet(0, b), (RecoilBullet{true, 12, before.up, 255, 0}));
  EXPECT_EQ(Text("bullet_y_eidt"), "255");
  EXPECT_EQ(Text("bullet_delay_eidt"), "0");
}

TEST_F(RecoilPanelTest, BulletChoiceAndItsEndsFollowTheButtons) {
  OpenWithMouse();
  struct Case {
    int from;
    const char* button;
    int to;
  };
  // The first two cases hit the ends: next from 29 and previous from 0 leave the choice where it
  // was.
  for (const Case& c : {Case{29, "bullet_selected_next", 29}, Case{0, "bullet_selected_prev", 0},
                        Case{5, "bullet_selected_next", 6}, Case{5, "bullet_selected_prev", 4},
                        Case{28, "bullet_selected_next", 29}}) {
    SCOPED_TRACE(std::to_string(c.from) + " " + c.button);
    Choose("bullet_op_" + std::to_string(c.from));
    Click(c.button);
    EXPECT_EQ(Panel()->CurrentBullet(), c.to);
    EXPECT_EQ(Text("bullet_select_index"), std::to_string(c.to + 1));
    // Exactly one bullet option stays selected, and the editor and path picture follow the new
    // bullet.
    for (int b = 0; b < kRecoilBulletCount; ++b) {
      EXPECT_EQ(Option("bullet_op_" + std::to_string(b))->IsSelected(), b == c.to) << b;
    }
    EXPECT_EQ(Shown(), Panel()->Files().Bullet(0, c.to));
    EXPECT_EQ(Panel()->PathPicture()->Selected(), c.to);
  }
}

TEST_F(RecoilPanelTest, AWeaponShowsItsBulletPictureAndPath) {
  std::filesystem::create_directories(UserDataFolder("mouse"));
  // Seed 40 for weapon 2 makes its numbers differ from the factory copies of the others.
  ASSERT_TRUE(WriteFileAtomic(WorkingPath(2), MyPattern(40)));
  OpenWithMouse();
  Choose("bullet_op_3");
  Choose("shoot_gun_op_2");
  EXPECT_EQ(Panel()->CurrentPattern(), 2);
  EXPECT_EQ(Panel()->CurrentBullet(), 3);
  EXPECT_EQ(Shown(), (RecoilBullet{true, 43, true, 1, 60}));
  for (int g = 0; g < kRecoilPatternCount; ++g) {
    EXPECT_EQ(Option("shoot_gun_op_" + std::to_string(g))->IsSelected(), g == 2);
  }
  auto* pictures = static_cast<ui::CTabLayoutUI*>(PanelControl("shoot_image_display_switch")->GetInterface("TabLayout"));
  EXPECT_EQ(pictures->GetCurSel(), 2);
  const std::vector<RecoilPoint> path = Panel()->PathPicture()->Path();
  ASSERT_EQ(path.size(), 30u);
  EXPECT_EQ(path[0], (RecoilPoint{-40, -1}));
  // The path is cumulative, with left and up negative: x sums b + 40 over b = 0..29, giving 1200 +
  // 435 = 1635, and y takes 30 steps of -1.
  EXPECT_EQ(path[29], (RecoilPoint{-(30 * 40 + 29 * 30 / 2), -30}));

  // The option giving way does not act.
  Option("shoot_gun_op_0")->Selected(false, false);
  Send("shoot_gun_op_0", ui::DUI_MSGTYPE_SELECTCHANGED);
  EXPECT_EQ(Panel()->CurrentPattern(), 2);
}

TEST_F(RecoilPanelTest, ADirectionCheckRenamesItselfAndRedrawsThePath) {
  OpenWithMouse();
  Choose("bullet_op_0");
  Type("bullet_x_eidt", "6");
  Type("bullet_y_eidt", "9");
  // The starting directions come from the stored pattern, so the expectations are written relative
  // to them.
  const bool wasLeft = Option("bullet_x_check")->IsSelected();
  const bool wasUp = Option("bullet_y_check")->IsSelected();
  Toggle("bullet_x_check");
  EXPECT_EQ(RawText("bullet_x_check"), wasLeft ? "mouse_move_to_right_text" : "mouse_move_to_left_text");
  Toggle("bullet_y_check");
  EXPECT_EQ(RawText("bullet_y_check"), wasUp ? "mouse_move_to_down_text" : "mouse_move_to_up_text");
  // The file, and the picture drawn from it, follow the checks at once.
  EXPECT_EQ(Panel()->Files().Bullet(0, 0), (RecoilBullet{!wasLeft, 6, !wasUp, 9, Shown().delay}));
  EXPECT_EQ(Panel()->PathPicture()->Path(), RecoilPath(Panel()->Files().Read(0)));
  // After both toggles the first point flips sign: if the bullet was moving left, x was -6 and
  // unchecking gives +6, and likewise for the 9 upward.
  EXPECT_EQ(Panel()->PathPicture()->Path()[0], (RecoilPoint{wasLeft ? 6 : -6, wasUp ? 9 : -9}));
}

TEST_F(RecoilPanelTest, ThePathFollowsTheEditsAsTheyAreTyped) {
  OpenWithMouse();
  Choose("bullet_op_0");
  const std::string stored = Bytes(WorkingPath(0));
  const RecoilPoint before = Panel()->PathPicture()->Path()[0];
  // As the edit tells its window of each change.
  PanelControl("bullet_x_eidt")->SetText("40");
  window->GetPaintManager()->SendNotify(PanelControl("bullet_x_eidt"), ui::DUI_MSGTYPE_TEXTCHANGED);
  const bool left = Option("bullet_x_check")->IsSelected();
  EXPECT_EQ(Panel()->PathPicture()->Path()[0], (RecoilPoint{left ? -40 : 40, before.y}));
  // Every later bullet moves with it; nothing is stored until the field is left.
  EXPECT_EQ(Panel()->PathPicture()->Path()[29].x - Panel()->PathPicture()->Path()[0].x,
            RecoilPath(Panel()->Files().Read(0))[29].x - before.x);
  EXPECT_EQ(Bytes(WorkingPath(0)), stored);
  // Only losing focus commits the typed value to the working file.
  Send("bullet_x_eidt", ui::DUI_MSGTYPE_KILLFOCUS);
  EXPECT_EQ(Panel()->Files().Bullet(0, 0).x, 40);
}

// The recoil image as the mouse must hold it: magic, size, four entries of event records.
std::vector<uint8_t> ExpectedRecoilMemory() {
  // One list of 4-byte records per weapon, in file order.
  std::vector<std::vector<std::array<uint8_t, 4>>> entries;
  for (int g = 0; g < kRecoilPatternCount; ++g) {
    std::vector<std::array<uint8_t, 4>> records;
    const Json::Value document = JsonFile::Read(WorkingPath(g));
    for (const Json::Value& e : document["Events"]) {
      const int delay = e["Delay"].asInt();
      // Record layout: delay low byte, delay high byte, Type with bit 0x80 set for a down action,
      // then Button.
      records.push_back({static_cast<uint8_t>(delay & 0xFF), static_cast<uint8_t>(delay >> 8),
                         static_cast<uint8_t>(e["Type"].asInt() | (e["Action"].asString() == "down" ? 0x80 : 0)),
                         static_cast<uint8_t>(e["Button"].asInt())});
    }
    entries.push_back(records);
  }
  std::vector<uint8_t> memory(SimMouse::kRecoilSize, 0);
  auto put16 = [&](size_t at, size_t v) {
    memory[at] = static_cast<uint8_t>(v & 0xFF);
    memory[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  // The header is 16 bytes plus a 2-byte offset per entry; each entry adds a 4-byte head and 4
  // bytes per event.
  size_t total = 16 + 2 * entries.size();
  for (const auto& e : entries) total += 4 + 4 * e.size();
  memory[0] = 0xAA;
  memory[1] = 0x55;
  // Bytes 2-3 hold the total length and bytes 4-5 the entry count, both little endian; the rest of
  // the 16-byte header stays zero.
  put16(2, total);
  put16(4, entries.size());
  size_t at = 16 + 2 * entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    // The offset table starts at byte 16; each entry begins with its event count followed by two
    // zero bytes.
    put16(16 + 2 * i, at);
    put16(at, entries[i].size());
    at += 4;
    for (const auto& r : entries[i]) {
      std::copy(r.begin(), r.end(), memory.begin() + static_cast<std::ptrdiff_t>(at));
      at += 4;
    }
  }
  return memory;
}

TEST_F(RecoilPanelTest, SaveWritesTheFourPatternsIntoTheMouse) {
  OpenWithMouse();
  Choose("shoot_gun_op_1");
  Choose("bullet_op_29");
  Type("bullet_x_eidt", "7");
  // Typed but not left: the save takes it as well.
  PanelControl("bullet_y_eidt")->SetText("33");
  Click("shootdate_save_btn");
  EXPECT_EQ(Panel()->Files().Bullet(1, 29).y, 33);
  const std::vector<uint8_t> memory = demo.Mouse()->RecoilMemory();
  ASSERT_EQ(memory.size(), 4096u);
  const std::vector<uint8_t> expected = ExpectedRecoilMemory();
  EXPECT_EQ(memory, expected);
  // Four complete patterns: 16 + 8 + 4 * (4 + 720) bytes.
  EXPECT_EQ(memory[2] | memory[3] << 8, 2920);
  // The second pattern's last vertical move (event 177) at its place: entry offset + 4 + 4 * 177.
  const size_t entry1 = static_cast<size_t>(memory[18] | memory[19] << 8);
  // Event 177 is 6 * 29 + 3, and its byte 3 is Button, which carries the 33 typed into the y edit.
  EXPECT_EQ(memory[entry1 + 4 + 4 * 177 + 3], 33);
}

TEST_F(RecoilPanelTest, ResetImportAndExportCopyBytesAndRefuseWhatIsNoPattern) {
  OpenWithMouse();
  Choose("shoot_gun_op_3");
  Choose("bullet_op_2");
  const std::string folder = ::testing::TempDir();

  // Import: the chosen file's bytes become the working copy and the bullet shows them.
  const std::string source = folder + "/recoil_import.shoot";
  ASSERT_TRUE(WriteFileAtomic(source, MyPattern(100)));
  chooser->answer = source;
  Click("shootdate_import_btn");
  ASSERT_EQ(chooser->requests.size(), 1u);
  // Import opens a load dialog with one filter; the export below asks for a save dialog instead.
  EXPECT_FALSE(chooser->requests[0].save);
  ASSERT_EQ(chooser->requests[0].filters.size(), 1u);
  EXPECT_EQ(chooser->requests[0].filters[0].name, "Shoot Files(*.shoot)");
  EXPECT_EQ(Bytes(WorkingPath(3)), MyPattern(100));
  EXPECT_EQ(Shown(), (RecoilBullet{true, 102, true, 1, 60}));

  // Export gives the imported bytes back.
  const std::string target = folder + "/recoil_export.shoot";
  chooser->answer = target;
  Click("shootdate_export_btn");
  ASSERT_EQ(chooser->requests.size(), 2u);
  EXPECT_TRUE(chooser->requests[1].save);
  // Export copies the working file's bytes unchanged.
  EXPECT_EQ(Bytes(target), MyPattern(100));

  // A file whose numbers are text is refused with a message; nothing changes.
  {
    ShownMessages messages;
    const std::string bad = folder + "/recoil_bad.shoot";
    // Button is a string here, which the import refuses as not integers; the next write keeps the
    // same path but is not JSON at all.
    ASSERT_TRUE(WriteFileAtomic(bad, R"({"Events": [{"Action": "up", "Button": "5", "Delay": 1, "Type": 4}]})"));
    chooser->answer = bad;
    Click("shootdate_import_btn");
    ASSERT_TRUE(WriteFileAtomic(bad, "{ not json"));
    Click("shootdate_import_btn");
    // The message texts are the untranslated keys the panel shows.
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"recoil_import_not_integers", "recoil_import_not_pattern"}));
    EXPECT_EQ(Bytes(WorkingPath(3)), MyPattern(100));
  }

  // A cancelled dialog does nothing.
  chooser->answer.reset();
  Click("shootdate_import_btn");
  EXPECT_EQ(Bytes(WorkingPath(3)), MyPattern(100));

  // Reset brings back the factory copy of this weapon only.
  const std::string other = Bytes(WorkingPath(0));
  Click("shootdate_reset_btn");
  EXPECT_EQ(Bytes(WorkingPath(3)), Bytes(FactoryPath(3)));
  // Reset touches only the chosen weapon 3; weapon 0's file is compared before and after.
  EXPECT_EQ(Bytes(WorkingPath(0)), other);
  // The editor still shows bullet 2, now read from the factory copy.
  EXPECT_EQ(Shown(), ReadRecoilBullet(JsonFile::Read(FactoryPath(3)), 2));
}

// The picture keeps one scale for both axes and stays inside its rectangle whatever the
// pattern's size.
TEST(RecoilPathPicture, ThePathFitsItsRectangleAtOneScale) {
  struct Case {
    const char* name;
    std::vector<RecoilPoint> path;
  };
  // The points are cumulative positions: tall ends at {1, 1200}, wide at {-7650, 0}, and still
  // stays at the origin.
  std::vector<RecoilPoint> tall, wide, still(30);
  for (int b = 0; b < 30; ++b) {
    tall.push_back({b % 3 - 1, 40 * (b + 1)});
    wide.push_back({-255 * (b + 1), 0});
  }
  for (const Case& c : {Case{"tall", tall}, Case{"wide", wide}, Case{"still", still}}) {
    SCOPED_TRACE(c.name);
    CRecoilPathUI picture;
    // A 336 by 150 rectangle whose top left corner is at (100, 50).
    picture.SetPos(ui::RECT{100, 50, 436, 200}, false);
    picture.SetPath(c.path);
    const auto spots = picture.Spots();
    // One spot for the start plus one per bullet: 30 + 1.
    ASSERT_EQ(spots.size(), 31u);
    for (const auto& s : spots) {
      EXPECT_GE(s.x, 100 + CRecoilPathUI::kInset - 1e-6);
      EXPECT_LE(s.x, 436 - CRecoilPathUI::kInset + 1e-6);
      EXPECT_GE(s.y, 50 + CRecoilPathUI::kTopInset - 1e-6);
      EXPECT_LE(s.y, 200 - CRecoilPathUI::kInset + 1e-6);
    }
    // Equal counts, equal pixels on both axes: compare the start-to-last vector with the counts.
    const auto& start = spots.front();
    const auto& last = spots.back();
    const RecoilPoint& end = c.path.back();
    // Skipped when either end coordinate is zero, as for wide and still, since the division would
    // have no meaning.
    if (end.x != 0 && end.y != 0) {
      EXPECT_NEAR((last.x - start.x) / end.x, (last.y - start.y) / end.y, 1e-9);
    }
  }
  // A still pattern sits in the middle of the drawing area (below the caption's band).
  CRecoilPathUI picture;
  picture.SetPos(ui::RECT{0, 0, 200, 100}, false);
  picture.SetPath(still);
  // In a 200 by 100 area the still path lands at x 100, halfway across, and vertically halfway
  // between the top inset and the bottom inset.
  EXPECT_NEAR(picture.Spots()[0].x, 100, 1e-9);
  EXPECT_NEAR(picture.Spots()[0].y, (CRecoilPathUI::kTopInset + 100 - CRecoilPathUI::kInset) / 2.0, 1e-9);
}

}  // namespace
}  // namespace vantor
