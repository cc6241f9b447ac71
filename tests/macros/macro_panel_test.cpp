/*
 * Drives the macro editor of the mouse page through its controls and checks that the macro list,
 * the stored library, the key panel and the emulated mouse stay in step. Each test writes a
 * library to the user's mouse folder with WriteLibrary, opens the main window with the demo mouse
 * plugged in, and moves the page to the macro tab. It then acts by sending notifications,
 * selecting list items or calling the panel directly. It reads results back from the visible rows,
 * from the files on disk and from the demo device's memory regions. FakeChooser and an
 * InjectedInputCapture stand in for file dialogs and input hooks, and MessageBoxes answers any
 * message box shown while it lives.
 */
#include "macros/macro_panel.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/folders.h"
#include "devices/device_page.h"
#include "keys_lighting/key_panel.h"
#include "platform/file_chooser.h"
#include "platform/input_capture.h"
#include "profiles/model/json_file.h"
#include "tests/app/app_test_util.h"
#include "ui/ui_edit.h"
#include "ui/ui_label.h"
#include "ui/ui_list.h"
#include "ui/ui_menu.h"
#include "windows/message_box.h"

namespace vantor {
namespace {

using app_test::MainWindowFixture;

// The mouse is the first entry of the window's device selector, and its page shows the macro panel
// when function switch 3 is set.
constexpr int kMouseItem = 0;
constexpr int kMacroTab = 3;

// Answers every dialog with the path it was given, and keeps the requests.
class FakeChooser : public FileChooser {
 public:
  // Each call is kept in requests, including cancelled ones, so a test counts every dialog that
  // was opened. Returning an empty answer acts like the user cancelling.
  std::optional<std::string> Choose(const FileChooserRequest& request) override {
    requests.push_back(request);
    return answer;
  }
  bool Available() override { return true; }

  // It starts empty, so a dialog opened before a test sets a path is cancelled.
  std::optional<std::string> answer;
  std::vector<FileChooserRequest> requests;
};

// Message boxes shown while it lives: their texts, answered in turn from answers (1 confirm,
// 0 cancel), confirmed once the answers run out.
class MessageBoxes {
 public:
  // The observer captures this, so the object must stay where it is while a box can appear; that
  // is why copying is deleted. A box with no button of the chosen name is closed with 0.
  explicit MessageBoxes(std::deque<int> answers = {}) : answers_(std::move(answers)) {
    SetMessageBoxObserver([this](CMsgWnd& box) {
      texts.push_back(box.GetMessageText().GetData());
      const int answer = answers_.empty() ? 1 : answers_.front();
      if (!answers_.empty()) answers_.pop_front();
      ui::CControlUI* button = box.GetPaintManager()->FindControl(answer == 1 ? "confirm_btn" : "cancel_btn");
      if (button) button->Activate();
      else box.Close(0);
    });
  }
  // Clearing the observer here stops later boxes from reaching a destroyed object, so every box in
  // one scope is recorded by at most one instance.
  ~MessageBoxes() { SetMessageBoxObserver(nullptr); }
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  std::vector<std::string> texts;

 private:
  std::deque<int> answers_;
};

// One event object of a macro file.
Json::Value Event(const char* action, int button, int type, const Json::Value& delay) {
  // Delay is taken as a Json::Value, so a test can store it either as quoted text or as a bare
  // integer, as some files do.
  Json::Value event(Json::objectValue);
  event["Action"] = action;
  event["Button"] = button;
  event["Type"] = type;
  event["Delay"] = delay;
  return event;
}

// The position of a macro in the vector WriteLibrary gets decides its identifier and file name.
struct StoredMacro {
  std::string name;
  std::vector<Json::Value> events;
};

std::string MouseFolder() { return UserDataFolder("mouse"); }
// The suffix is 100 plus the index, so it always has three digits; index 1 gives an identifier
// ending in 101.
std::string IdentifierOf(size_t i) { return "2026_02_03_04_05_06_" + std::to_string(100 + i); }
std::string MacroFile(size_t i) { return MouseFolder() + IdentifierOf(i) + ".mac"; }

// A library as an earlier run left it: "macro.config" and a file per macro.
void WriteLibrary(const std::vector<StoredMacro>& macros) {
  std::filesystem::create_directories(MouseFolder());
  Json::Value library(Json::objectValue);
  library["MacroInfo"] = Json::Value(Json::arrayValue);
  // Each entry in "MacroInfo" and its own file share IdentifierOf(i), which is what ties a listed
  // name to its events.
  for (size_t i = 0; i < macros.size(); ++i) {
    Json::Value entry(Json::objectValue);
    entry["MacroName"] = macros[i].name;
    entry["Guid"] = IdentifierOf(i);
    library["MacroInfo"].append(entry);
    Json::Value document(Json::objectValue);
    // A macro with no events gets no "Events" member at all, because append is the only thing that
    // creates the array.
    for (const Json::Value& event : macros[i].events) document["Events"].append(event);
    document["MacroName"] = macros[i].name;
    document["Guid"] = IdentifierOf(i);
    document["Version"] = 64;
    // ASSERT_TRUE only returns from this helper. The caller goes on after a failed write, but
    // gtest has already marked the test as failed.
    ASSERT_TRUE(JsonFile::Write(MacroFile(i), document));
  }
  ASSERT_TRUE(JsonFile::Write(MouseFolder() + "macro.config", library));
}

std::vector<std::string> StoredNames() {
  std::vector<std::string> names;
  // Names come back in file order, so tests can compare them with the order the panel lists.
  const Json::Value library = JsonFile::Read(MouseFolder() + "macro.config");
  for (const Json::Value& entry : library["MacroInfo"]) {
    names.push_back(entry["MacroName"].asString());
  }
  return names;
}

// What a macro file holds, one "Action Button Type Delay" text per event; the delay as written
// (a string in quotes, or a bare number).
std::vector<std::string> StoredEvents(const std::string& path) {
  std::vector<std::string> events;
  const Json::Value document = JsonFile::Read(path);
  for (const Json::Value& e : document["Events"]) {
    const Json::Value& delay = e["Delay"];
    events.push_back(e["Action"].asString() + " " + std::to_string(e["Button"].asInt()) + " " +
                     std::to_string(e["Type"].asInt()) + " " +
                     (delay.isString() ? "\"" + delay.asString() + "\"" : std::to_string(delay.asInt())));
  }
  return events;
}

// When a row is read from a file, the Delay text becomes the delay shown, so kADown shows 12 and
// kMoveLeft shows 300.
const Json::Value kADown = Event("down", 4, 10, "12");
const Json::Value kAUp = Event("up", 4, 10, "0");
const Json::Value kLeftDown = Event("down", 1, 1, "5");
const Json::Value kMoveLeft = Event("down", 7, 4, "300");

class MacroPanelTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // Both fakes are set before Open, so the window and page built later use them and not the
    // platform's own.
    services.fileChooser = chooser;
    // Each capture the panel makes shares the one fixture object, so the test can push input into
    // it and see whether it is running.
    services.makeInputCapture = [this] { return std::shared_ptr<InputCaptureBackend>(capture); };
  }

  // The window with the mouse plugged and ready, its page on the macro tab.
  void OpenWithMouse() {
    Open();
    demo.Plug("mouse");
    // The panel only exists once the page is active and its key map has loaded, so the test waits
    // for both before asking for it.
    ASSERT_TRUE(RunUntil([&] { return window->ActivePage() == Page(); }));
    ASSERT_TRUE(RunUntil([&] { return !Page()->KeyMapA().empty(); }));
    ASSERT_NE(Panel(), nullptr);
    Page()->SetFunctionSwitch(kMacroTab);
  }

  CBrevinUSBDevice* Page() { return window->SelectorItem(kMouseItem)->GetPage(); }
  CMacroControlUI* Panel() { return Page()->GetMacroPanel(); }
  ui::CControlUI* PanelControl(const char* name) {
    // The search is limited to the mouse page, so names used by other pages cannot match. A
    // missing control is only reported here, and the caller still gets nullptr.
    ui::CControlUI* control = window->GetPaintManager()->FindSubControlByName(Page(), name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  ui::CListUI* List(const char* name) { return static_cast<ui::CListUI*>(PanelControl(name)->GetInterface("List")); }
  ui::CListUI* Macros() { return List("macro_name_list"); }
  ui::CListUI* Rows() { return List("macro_action_list"); }

  void Send(ui::CControlUI* sender, const char* type) {
    ASSERT_NE(sender, nullptr);
    ui::TNotifyUI msg;
    msg.sType = type;
    msg.pSender = sender;
    // Going through the main window's Notify sends the message down the same dispatch a real click
    // or focus change would take.
    window->Notify(msg);
  }
  void Click(const char* name) { Send(PanelControl(name), ui::DUI_MSGTYPE_CLICK); }

  // The user picks macro i in the list, as a click does.
  void ChooseMacro(int i) {
    ASSERT_TRUE(Macros()->SelectItem(i, false, true));
    // Running the pending loop work lets whatever the selection posted finish before the test
    // reads the rows.
    loop.RunPending();
  }
  void ChooseRow(int i) { ASSERT_TRUE(Rows()->SelectItem(i, false, true)); }

  std::vector<std::string> ListNames() {
    std::vector<std::string> names;
    for (int i = 0; i < Macros()->GetCount(); ++i) names.emplace_back(Macros()->GetItemAt(i)->GetText().GetData());
    return names;
  }

  // Child c of action row r: 0 the name label, 1 the action label, 2 the delay field.
  ui::CControlUI* RowPart(int r, int c) {
    auto* row = static_cast<ui::CContainerUI*>(Rows()->GetItemAt(r)->GetInterface("Container"));
    // An item that is not a container gives nullptr here, and the callers then dereference the
    // result directly.
    return row ? row->GetItemAt(c) : nullptr;
  }
  std::string DelayShown(int r) { return RowPart(r, 2)->GetText().GetData(); }
  std::vector<std::string> DelaysShown() {
    std::vector<std::string> delays;
    for (int r = 0; r < Rows()->GetCount(); ++r) delays.push_back(DelayShown(r));
    return delays;
  }

  // The rows show what the editor's model holds, row for row, and the same selection.
  void ExpectRowsShowTheModel() {
    // Compares the view with the model the panel keeps, so every step that changes the model must
    // also refresh the list for this check to pass.
    const MacroActionList& actions = Panel()->Actions();
    ASSERT_EQ(static_cast<size_t>(Rows()->GetCount()), actions.Size());
    for (size_t i = 0; i < actions.Size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(i));
      const MacroRowView view = actions.View(i);
      const int r = static_cast<int>(i);
      EXPECT_EQ(std::string(Rows()->GetItemAt(r)->GetName().GetData()), "macro_action");
      // The raw text is compared, so the check sees the name key before any translation is
      // applied.
      EXPECT_EQ(std::string(RowPart(r, 0)->GetRawText().GetData()), view.nameKey);
      EXPECT_EQ(std::string(RowPart(r, 1)->GetText().GetData()), view.actionText);
      EXPECT_EQ(DelayShown(r), view.delayText);
    }
    EXPECT_EQ(Rows()->GetCurSel(), actions.Selected());
  }

  std::vector<std::string> KeyPanelNames() { return Page()->GetKeyPanel()->GetMacroNames(); }

  std::shared_ptr<FakeChooser> chooser = std::make_shared<FakeChooser>();
  std::shared_ptr<InjectedInputCapture> capture = std::make_shared<InjectedInputCapture>();
};

TEST_F(MacroPanelTest, TheLibraryIsListedAndHandedToTheKeyPanel) {
  WriteLibrary({{"Fire", {kADown}}, {"Jump", {}}});
  OpenWithMouse();
  // Names appear in library order, and no macro is selected after loading, so the action list
  // starts empty.
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"Fire", "Jump"}));
  EXPECT_EQ(Macros()->GetCurSel(), -1);
  // Each list item carries its macro's identifier as user data, and that is how an item is matched
  // to its file.
  EXPECT_EQ(std::string(Macros()->GetItemAt(1)->GetUserData().GetData()), IdentifierOf(1));
  EXPECT_EQ(KeyPanelNames(), (std::vector<std::string>{"Fire", "Jump"}));
  EXPECT_EQ(Rows()->GetCount(), 0);
}

TEST_F(MacroPanelTest, AddAndRenameKeepTheListTheFileAndTheKeyPanelInStep) {
  WriteLibrary({{"macro_1", {}}, {"Fire", {}}});
  OpenWithMouse();
  Click("macro_btn_name_add");
  // "macro_1" is already taken, so the new macro becomes "macro_2", is added last and is selected.
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"macro_1", "Fire", "macro_2"}));
  EXPECT_EQ(Macros()->GetCurSel(), 2);
  EXPECT_EQ(StoredNames(), ListNames());
  EXPECT_EQ(KeyPanelNames(), ListNames());
  EXPECT_EQ(Page()->MacroNames(), ListNames());

  struct Case {
    const char* text;
    std::vector<std::string> messages;
    const char* name;  // of the selected macro afterwards
  };
  // Names made only of spaces, or empty, are refused with one message. Names already in use are
  // refused with another, ignoring case. A trailing space is kept as it was typed.
  const Case cases[] = {
      {"   ", {"message_text_25"}, "macro_2"},
      {"", {"message_text_25"}, "macro_2"},
      {"FIRE", {"message_text_5"}, "macro_2"},
      {"Macro_2", {"message_text_5"}, "macro_2"},  // its own name counts as taken
      {"Jump ", {}, "Jump "},
  };
  auto* edit = static_cast<ui::CEditUI*>(PanelControl("macro_edit_macroname")->GetInterface("Edit"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("rename to \"") + c.text + "\"");
    edit->SetText(c.text);
    // A new MessageBoxes in each round records only the boxes that this rename shows.
    MessageBoxes boxes;
    Click("macro_btn_name_edit");
    EXPECT_EQ(boxes.texts, c.messages);
    const std::vector<std::string> expected{"macro_1", "Fire", c.name};
    EXPECT_EQ(ListNames(), expected);
    EXPECT_EQ(StoredNames(), expected);
    EXPECT_EQ(KeyPanelNames(), expected);
    EXPECT_EQ(Page()->MacroNames(), expected);
    // The field keeps a refused name for another try and empties after a rename.
    EXPECT_EQ(std::string(edit->GetText().GetData()), c.messages.empty() ? "" : c.text);
  }
}

TEST_F(MacroPanelTest, DeletingMacroOneOfThreeRenumbersTheKeysAndRewritesTheMouse) {
  WriteLibrary({{"m0", {kADown, kAUp}}, {"m1", {kLeftDown}}, {"m2", {kMoveLeft}}});
  OpenWithMouse();
  // Right plays macro 0, forward macro 1, back macro 2 repeated five times.
  std::vector<KeyAssignment> keys = Page()->GetKeyAssignments();
  ASSERT_GE(keys.size(), 5u);
  // In each code, the second value is the macro's place in the list and the third is the repeat
  // count. Key 3 uses the macro that is deleted below, and key 4 uses the one after it.
  const std::pair<int, KeyFunctionCode> assigned[] = {{1, {0x70, 0, 0}}, {3, {0x70, 1, 2}}, {4, {0x71, 2, 5}}};
  for (const auto& [k, code] : assigned) {
    KeyAssignment key = keys[static_cast<size_t>(k)];
    key.current = code;
    Page()->StoreKeyAssignment(k, key);
  }
  Page()->SaveProfile();
  ChooseMacro(1);
  ASSERT_EQ(Rows()->GetCount(), 1);

  MessageBoxes boxes;
  Click("macro_btn_name_sub");
  // Two confirmations are needed: one for the delete, and one because a key plays the macro. Both
  // are answered with confirm by default.
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"message_text_4", "message_text_2"}));

  EXPECT_EQ(ListNames(), (std::vector<std::string>{"m0", "m2"}));
  EXPECT_EQ(StoredNames(), ListNames());
  EXPECT_EQ(KeyPanelNames(), ListNames());
  // Files keep their identifiers, so only macro 1's file goes and macro 2's file is not renamed to
  // match its new place.
  EXPECT_FALSE(std::filesystem::exists(MacroFile(1)));
  EXPECT_TRUE(std::filesystem::exists(MacroFile(2)));
  // The first macro is shown now.
  EXPECT_EQ(Macros()->GetCurSel(), 0);
  EXPECT_EQ(Rows()->GetCount(), 2);

  const std::vector<KeyAssignment> after = Page()->GetKeyAssignments();
  EXPECT_EQ(after[1].current, (KeyFunctionCode{0x70, 0, 0}));
  // Key 4 now points at place 1, because macro 2 moved down one place.
  EXPECT_EQ(after[3].current, (KeyFunctionCode{0x10, 0x10, 0x00}));  // its factory function
  EXPECT_EQ(after[4].current, (KeyFunctionCode{0x71, 1, 5}));
  // The page's list of key functions names the macros by their new places.
  auto* info = static_cast<ui::CListUI*>(PanelControl("device_setkeyinfo_list")->GetInterface("List"));
  auto* backRow = static_cast<ui::CContainerUI*>(info->GetItemAt(4)->GetInterface("Container"));
  const std::string backText = backRow->GetItemAt(1)->GetText().GetData();
  EXPECT_NE(backText.find("m2"), std::string::npos) << backText;
  const Json::Value stored = JsonFile::Read(Page()->GetProfileFile())["Device"][0u]["KeyList"];
  // The stored integers hold the same three values as the key codes above, one byte each, for
  // example 0x71, 0x01, 0x05 for key 4.
  EXPECT_EQ(stored[3u]["Assignment"].asInt(), 0x101000);
  EXPECT_EQ(stored[4u]["Assignment"].asInt(), 0x710105);

  // The mouse: its key table (page key 4 sits in entry 3, page key 3 in entry 4) and the macro
  // image of the two macros left.
  const std::vector<uint8_t> keyTable{0x10, 0x01, 0x00, 0x70, 0x00, 0x00, 0x10, 0x04, 0x00, 0x71, 0x01, 0x05,
                                      0x10, 0x10, 0x00, 0x12, 0x01, 0x01, 0x12, 0x01, 0xFF, 0x13, 0x01, 0x00,
                                      0x13, 0x02, 0x00, 0x13, 0x03, 0x00, 0xA0, 0x1B, 0x00, 0x16, 0x90, 0x01};
  // The region is compared byte for byte, so it must come from the write that the delete starts.
  EXPECT_EQ(demo.Region("mouse", "keytable"), keyTable);
  const std::vector<uint8_t> image{0xAA, 0x55, 40, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // header
                                   20,   0,    32, 0,                                     // offsets
                                   2,    0,    0,  0, 12, 0, 0x8A, 4, 0, 0, 0x0A, 4,      // m0
                                   1,    0,    0,  0, 0x2C, 1, 0x84, 7};                  // m2
  const std::vector<uint8_t> memory = demo.Region("mouse", "macros").value_or(std::vector<uint8_t>{});
  // The region may be longer than the image, so only its first image.size() bytes are compared.
  ASSERT_GE(memory.size(), image.size());
  EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(image.size())), image);
}

TEST_F(MacroPanelTest, ADeleteThatIsNotConfirmedChangesNothing) {
  struct Case {
    const char* name;
    std::deque<int> answers;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"refused", {0}, {"message_text_4"}},
      {"refused for the keys", {1, 0}, {"message_text_4", "message_text_2"}},
  };
  WriteLibrary({{"m0", {kADown}}, {"m1", {kLeftDown}}});
  OpenWithMouse();
  std::vector<KeyAssignment> keys = Page()->GetKeyAssignments();
  // Key 3 playing macro 1 makes the delete ask its second question, which the second case refuses.
  keys[3].current = {0x70, 1, 0};
  Page()->StoreKeyAssignment(3, keys[3]);
  ChooseMacro(1);
  // Nothing changes in either case, so both run against the same state without reloading it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxes boxes(c.answers);
    Click("macro_btn_name_sub");
    EXPECT_EQ(boxes.texts, c.messages);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"m0", "m1"}));
    EXPECT_EQ(StoredNames(), ListNames());
    EXPECT_TRUE(std::filesystem::exists(MacroFile(1)));
    EXPECT_EQ(Page()->GetKeyAssignments()[3].current, (KeyFunctionCode{0x70, 1, 0}));
  }
}

TEST_F(MacroPanelTest, RowsFromAFileShowEachEventsNameActionAndDelay) {
  WriteLibrary({{"m0",
                 {Event("down", 4, 10, 0), Event("up", 2, 9, "35"), Event("down", 8, 1, "120"), Event("down", 44, 4, "70000"),
                  Event("up", 9, 5, "x"), Event("down", 0, 2, "1"), Event("up", 3, 99, "2")}}});
  OpenWithMouse();
  ChooseMacro(0);
  struct Row {
    const char* nameKey;
    const char* action;
    const char* delay;
  };
  // An integer delay shows as written. Text above 65535 shows as 65535, and text that is not a
  // number shows as 0. The types 99 and 2 give no name key.
  const Row rows[] = {
      {"keyboard_key_A", "", "0"},        {"keyboard_key_LShift", "", "35"}, {"mouse_key_back", "", "120"},
      {"mouse_move_to_left_text", "44", "65535"}, {"mouse_move_to_down_text", "9", "0"}, {"", "", "1"},
      {"", "", "2"},
  };
  ASSERT_EQ(Rows()->GetCount(), static_cast<int>(std::size(rows)));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const int r = static_cast<int>(i);
    EXPECT_EQ(std::string(RowPart(r, 0)->GetRawText().GetData()), rows[i].nameKey);
    EXPECT_EQ(std::string(RowPart(r, 1)->GetText().GetData()), rows[i].action);
    EXPECT_EQ(DelayShown(r), rows[i].delay);
  }
  // Loading rows from a file selects none of them.
  EXPECT_EQ(Rows()->GetCurSel(), -1);
  // The delay field: digits only, six of them, on its own background.
  auto* field = static_cast<ui::CEditUI*>(RowPart(0, 2)->GetInterface("Edit"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(std::string(field->GetName().GetData()), "macro_delay");
  EXPECT_TRUE(field->IsNumberOnly());
  EXPECT_EQ(field->GetMaxChar(), 6);
  EXPECT_EQ(field->GetBkColor(), 0xFF444444u);
  // Cancel reads the file again: what was typed and not saved goes.
  field->SetText("999");
  Click("macro_btn_cancel");
  EXPECT_EQ(DelayShown(0), "0");
}

TEST_F(MacroPanelTest, CapturedEventsArePlacedAndShownByTheirMode) {
  WriteLibrary({{"m0", {Event("down", 5, 10, "10"), Event("up", 5, 10, "20")}}});
  OpenWithMouse();
  ChooseMacro(0);
  int asked = 0;
  // Each delay callback counts its calls, so the test can tell which modes ask for the gap at all.
  auto gap = [&asked](uint16_t value) {
    return std::function<uint16_t()>([&asked, value] {
      ++asked;
      return value;
    });
  };
  const MacroEvent aDown{true, 4, 10, 0};

  // Before row 0: the new row holds the integer 0, no other delay changes, the row that was
  // selected moves down and stays selected.
  ChooseRow(0);
  // The gap of 77 is asked for here but shown nowhere, because the new row holds 0 and no other
  // delay changes.
  Panel()->OnCapturedEvent(CaptureMode::InsertBefore, aDown, gap(77));
  EXPECT_EQ(asked, 1);
  ExpectRowsShowTheModel();
  EXPECT_EQ(DelaysShown(), (std::vector<std::string>{"0", "10", "20"}));
  EXPECT_EQ(Rows()->GetCurSel(), 1);
  EXPECT_TRUE(JsonFile::Parse(Panel()->Actions().Row(0).eventText)["Delay"].isInt());

  // After the last row: the gap goes into the row before it, the new row is selected.
  ChooseRow(2);
  // The last row's delay changes from 20 to 120, and the new row ends the list with delay 0.
  Panel()->OnCapturedEvent(CaptureMode::InsertAfter, MacroEvent{false, 4, 10, 0}, gap(120));
  ExpectRowsShowTheModel();
  EXPECT_EQ(DelaysShown(), (std::vector<std::string>{"0", "10", "120", "0"}));
  EXPECT_EQ(Rows()->GetCurSel(), 3);

  // Replacing takes the input only: the row keeps its release and its delay.
  ChooseRow(1);
  Panel()->OnCapturedEvent(CaptureMode::Replace, MacroEvent{true, 2, 1, 0}, gap(999));
  // asked is still 2 after the replace, because replacing never calls for the gap.
  EXPECT_EQ(asked, 2);
  ExpectRowsShowTheModel();
  EXPECT_EQ(std::string(RowPart(1, 0)->GetRawText().GetData()), "mouse_key_right");
  EXPECT_EQ(DelayShown(1), "10");

  // Without a selection only appending places anything.
  Rows()->SelectItem(-1);
  // InsertBefore with no selected row adds nothing. Append puts the gap of 33 on the last row,
  // which held 0, and adds a new row with delay 0.
  Panel()->OnCapturedEvent(CaptureMode::InsertBefore, aDown, gap(5));
  Panel()->OnCapturedEvent(CaptureMode::Append, aDown, gap(33));
  ExpectRowsShowTheModel();
  EXPECT_EQ(DelaysShown(), (std::vector<std::string>{"0", "10", "120", "33", "0"}));

  Click("macro_btn_save");
  // After the save, every delay is written as quoted text, including the integer 0 of the first
  // row.
  EXPECT_EQ(StoredEvents(MacroFile(0)), (std::vector<std::string>{"down 4 10 \"0\"", "down 2 1 \"10\"", "up 5 10 \"120\"",
                                                                  "up 4 10 \"33\"", "down 4 10 \"0\""}));
}

TEST_F(MacroPanelTest, LeftClickFromTheRowMenuGoesAfterTheSelectedRowAndIsSaved) {
  WriteLibrary({{"m0", {kADown, kAUp}}});
  OpenWithMouse();
  ChooseMacro(0);
  ChooseRow(0);
  // A double click on the row opens its menu; the item comes back through the main window.
  Send(Rows()->GetItemAt(0), ui::DUI_MSGTYPE_ITEMACTIVATE);
  ui::CMenuWnd* menu = ui::CMenuWnd::GetMenu(window->GetPaintManager());
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->FindItem("left_click"), nullptr);
  menu->Choose(menu->FindItem("left_click"));
  // The menu item comes back through the main window and not at once, so the test waits until the
  // two click rows are there.
  ASSERT_TRUE(RunUntil([&] { return Rows()->GetCount() == 4; }));
  ExpectRowsShowTheModel();
  EXPECT_EQ(std::string(RowPart(1, 0)->GetRawText().GetData()), "mouse_key_left");
  // The press and release go right after row 0, each with delay 50, and the change is saved
  // without pressing save.
  EXPECT_EQ(StoredEvents(MacroFile(0)), (std::vector<std::string>{"down 4 10 \"12\"", "down 1 1 \"50\"", "up 1 1 \"50\"",
                                                                  "up 4 10 \"0\""}));
}

TEST_F(MacroPanelTest, PointerMovesTakeTheirDistanceFromTheirFieldKeptToOneByte) {
  struct Case {
    const char* button;
    const char* field;
    const char* typed;
    const char* stored;  // the saved event
    const char* shown;   // the field afterwards
  };
  // Typed 300 is limited to one byte, so both the saved event and the field show 255. An empty
  // field saves 0 but stays empty.
  const Case cases[] = {
      {"macro_inset_moveleftkey_btn", "mouse_x_left_edit", "300", "down 255 4 \"50\"", "255"},
      {"macro_inset_moverightkey_btn", "mouse_x_right_edit", "12", "up 12 4 \"50\"", "12"},
      {"macro_inset_moveupkey_btn", "mouse_y_up_edit", "", "down 0 5 \"50\"", ""},
      {"macro_inset_movedownkey_btn", "mouse_y_down_edit", "255", "up 255 5 \"50\"", "255"},
  };
  WriteLibrary({{"m0", {}}});
  OpenWithMouse();
  ChooseMacro(0);
  std::vector<std::string> stored;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    PanelControl(c.field)->SetText(c.typed);
    Click(c.button);
    stored.emplace_back(c.stored);
    // Each goes after the one before it.
    EXPECT_EQ(StoredEvents(MacroFile(0)), stored);
    EXPECT_EQ(std::string(PanelControl(c.field)->GetText().GetData()), c.shown);
    ExpectRowsShowTheModel();
  }
}

TEST_F(MacroPanelTest, MovesDeletesAndTypedDelaysAreSaved) {
  WriteLibrary({{"m0", {Event("down", 4, 10, 0), Event("down", 5, 10, "20"), Event("down", 6, 10, "30")}}});
  OpenWithMouse();
  ChooseMacro(0);
  const std::string file = MacroFile(0);

  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> stored;
  };
  // Each step starts from the rows the step before left, so the order of the steps matters.
  const Step steps[] = {
      // The top row stays where it is, and the macro is saved all the same (the integer 0 of the
      // first row becomes text).
      {"top row up", [&] { ChooseRow(0); Click("macro_btn_up"); },
       {"down 4 10 \"0\"", "down 5 10 \"20\"", "down 6 10 \"30\""}},
      {"bottom row down", [&] { ChooseRow(2); Click("macro_btn_down"); },
       {"down 4 10 \"0\"", "down 5 10 \"20\"", "down 6 10 \"30\""}},
      {"typed delay", [&] { RowPart(1, 2)->SetText("250"); Send(RowPart(1, 2), ui::DUI_MSGTYPE_KILLFOCUS); },
       {"down 4 10 \"0\"", "down 5 10 \"250\"", "down 6 10 \"30\""}},
      {"too long a delay", [&] { RowPart(0, 2)->SetText("99999"); Click("macro_btn_save"); },
       {"down 4 10 \"65535\"", "down 5 10 \"250\"", "down 6 10 \"30\""}},
      {"to the top", [&] { ChooseRow(2); Click("macro_btn_uptop"); },
       {"down 6 10 \"30\"", "down 4 10 \"65535\"", "down 5 10 \"250\""}},
      {"down", [&] { ChooseRow(0); Click("macro_btn_down"); },
       {"down 4 10 \"65535\"", "down 6 10 \"30\"", "down 5 10 \"250\""}},
      {"to the bottom", [&] { ChooseRow(0); Click("macro_btn_downbottom"); },
       {"down 6 10 \"30\"", "down 5 10 \"250\"", "down 4 10 \"65535\""}},
      {"delete", [&] { ChooseRow(1); Click("macro_btn_delete"); }, {"down 6 10 \"30\"", "down 4 10 \"65535\""}},
      {"delete all", [&] { Click("macro_btn_deleteall"); }, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(StoredEvents(file), step.stored);
    ExpectRowsShowTheModel();
  }
  // No rows: the file has no "Events" at all.
  EXPECT_FALSE(JsonFile::Read(file).isMember("Events"));
}

TEST_F(MacroPanelTest, ASaveLeavesOutRowsWithoutAnEventAndTheListFollows) {
  // The bare 7 and the text "text" still give rows, but they are not event objects, so a save
  // drops them.
  WriteLibrary({{"m0", {kADown, Json::Value(7), kAUp, Json::Value("text")}}});
  OpenWithMouse();
  ChooseMacro(0);
  ASSERT_EQ(Rows()->GetCount(), 4);
  ChooseRow(2);
  RowPart(2, 2)->SetText("44");
  Click("macro_btn_save");
  EXPECT_EQ(StoredEvents(MacroFile(0)), (std::vector<std::string>{"down 4 10 \"12\"", "up 4 10 \"44\""}));
  ExpectRowsShowTheModel();
  EXPECT_EQ(DelaysShown(), (std::vector<std::string>{"12", "44"}));
  // The selected row is still the one the user chose.
  EXPECT_EQ(Rows()->GetCurSel(), 1);
}

TEST_F(MacroPanelTest, ASavedMacroReachesTheMouseWithTheKeyPanelsWrite) {
  WriteLibrary({{"m0", {kADown, kAUp}}});
  OpenWithMouse();
  ChooseMacro(0);
  RowPart(1, 2)->SetText("7");
  Send(RowPart(1, 2), ui::DUI_MSGTYPE_KILLFOCUS);
  // The macro panel has no write of its own here; the key panel's save button sends the saved
  // macros to the mouse.
  Send(window->GetPaintManager()->FindSubControlByName(Page(), "key_butt_prosave"), ui::DUI_MSGTYPE_CLICK);
  const std::vector<uint8_t> image{0xAA, 0x55, 30, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // header
                                   18,   0,                                               // offset
                                   2,    0,    0,  0, 12, 0, 0x8A, 4, 7, 0, 0x0A, 4};     // the macro
  const std::vector<uint8_t> memory = demo.Region("mouse", "macros").value_or(std::vector<uint8_t>{});
  ASSERT_GE(memory.size(), image.size());
  EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(image.size())), image);
}

TEST_F(MacroPanelTest, ImportAndExportGoThroughTheMainWindowsDialogs) {
  WriteLibrary({{"m0", {kADown}}});
  OpenWithMouse();
  const std::string source = (home.Root() / "incoming.mac").string();
  Json::Value document(Json::objectValue);
  document["MacroName"] = "named inside";
  document["Events"].append(kLeftDown);
  document["Events"].append(kMoveLeft);
  ASSERT_TRUE(JsonFile::Write(source, document));

  // Cancelled: nothing happens.
  chooser->answer = std::nullopt;
  Click("macro_btn_import");
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"m0"}));

  chooser->answer = source;
  Click("macro_btn_import");
  ASSERT_EQ(chooser->requests.size(), 2u);
  EXPECT_FALSE(chooser->requests[1].save);
  ASSERT_EQ(chooser->requests[1].filters.size(), 1u);
  EXPECT_EQ(chooser->requests[1].filters[0].name, "Macro Files(*.mac)");
  EXPECT_EQ(chooser->requests[1].filters[0].patterns, std::vector<std::string>{"*.mac"});
  // The imported macro is not given the "MacroName" stored in its file; it gets the next free
  // default name.
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"m0", "macro_1"}));
  EXPECT_EQ(StoredNames(), ListNames());
  EXPECT_EQ(KeyPanelNames(), ListNames());
  EXPECT_EQ(Macros()->GetCurSel(), 1);
  ASSERT_EQ(Rows()->GetCount(), 2);
  EXPECT_EQ(std::string(RowPart(1, 0)->GetRawText().GetData()), "mouse_move_to_left_text");

  const std::string target = (home.Root() / "outgoing.mac").string();
  chooser->answer = target;
  Click("macro_btn_export");
  ASSERT_EQ(chooser->requests.size(), 3u);
  EXPECT_TRUE(chooser->requests[2].save);
  // The suggested file name comes from the macro's list name, and the exported bytes match the
  // imported file exactly.
  EXPECT_EQ(chooser->requests[2].suggestedName, "macro_1.mac");
  EXPECT_EQ(ReadWholeFile(target).bytes, ReadWholeFile(source).bytes);
}

struct LockedControl {
  const char* name;
  // Controls of the page are found through PanelControl, and the others through the main window's
  // paint manager.
  bool inPage;  // a control of the page; else of the main window
};

TEST_F(MacroPanelTest, RecordingLocksTheEditorAndTheWindowUntilItStops) {
  WriteLibrary({{"m0", {}}});
  OpenWithMouse();
  ChooseMacro(0);
  const LockedControl locked[] = {{"macro_tab_macroaction_edit", true}, {"macro_tab_macrodelay_edit", true},
                                  {"DeviceProfileItem", true},          {"KeySetControlItem", true},
                                  {"device_select_layout", false},      {"device_select_prev", false}};
  auto control = [&](const LockedControl& c) {
    return c.inPage ? PanelControl(c.name) : window->GetPaintManager()->FindControl(c.name);
  };
  auto* nameTab = static_cast<ui::CContainerUI*>(PanelControl("macro_name_tab")->GetInterface("Container"));
  // Recording hides start and shows stop, locks the name list and the rows, and disables every
  // control in locked. Stopping undoes all of it.
  auto expectRecording = [&](bool recording) {
    EXPECT_EQ(Panel()->IsRecording(), recording);
    EXPECT_EQ(capture->Running(), recording);
    EXPECT_EQ(PanelControl("macro_btn_starredio")->IsVisible(), !recording);
    EXPECT_EQ(PanelControl("macro_btn_stopredio")->IsVisible(), recording);
    EXPECT_EQ(nameTab->IsMouseChildEnabled(), !recording);
    EXPECT_EQ(Rows()->IsMouseChildEnabled(), !recording);
    for (const LockedControl& c : locked) {
      ui::CControlUI* shown = control(c);
      ASSERT_NE(shown, nullptr) << c.name;
      EXPECT_EQ(shown->IsEnabled(), !recording) << c.name;
    }
  };

  Click("macro_btn_starredio");
  expectRecording(true);
  EXPECT_EQ(Panel()->RecordingMode(), CaptureMode::Append);
  EXPECT_EQ(Panel()->DelayMode(), CaptureDelayMode::Recorded);
  // Recording started from the start button asks the capture for both keyboard and mouse input.
  EXPECT_TRUE(capture->Request().keyboard);
  EXPECT_TRUE(capture->Request().mouse);
  // A key pressed anywhere comes through the hook and the main window to the list.
  InputEvent key;
  key.kind = InputEvent::Kind::Key;
  key.key = KeyInput{0x1E, false, 0x41, true};
  ASSERT_TRUE(capture->Push(key));
  // Pushed input arrives through the hook and the main window's loop, so the test waits for the
  // row.
  ASSERT_TRUE(RunUntil([&] { return Rows()->GetCount() == 1; }));
  EXPECT_EQ(std::string(RowPart(0, 0)->GetRawText().GetData()), "keyboard_key_A");

  Click("macro_btn_stopredio");
  expectRecording(false);
  // Stopping a recording saves it; the single event comes with its delay as text "0".
  EXPECT_EQ(StoredEvents(MacroFile(0)), std::vector<std::string>{"down 4 10 \"0\""});

  // The mouse going away ends a recording as the stop button does.
  Click("macro_btn_starredio");
  expectRecording(true);
  // Unplugging the mouse must end recording on its own, release the capture and clear the window's
  // capture page.
  demo.Unplug("mouse");
  ASSERT_TRUE(RunUntil([&] { return !Panel()->IsRecording(); }));
  EXPECT_FALSE(capture->Running());
  EXPECT_TRUE(window->GetPaintManager()->FindControl("device_select_layout")->IsEnabled());
  EXPECT_EQ(window->MacroCapturePage(), nullptr);
}

TEST_F(MacroPanelTest, AConstantDelayRecordingReadsItsFieldKeptTo16Bits) {
  WriteLibrary({{"m0", {}}});
  OpenWithMouse();
  ChooseMacro(0);
  static_cast<ui::COptionUI*>(PanelControl("macro_check_time")->GetInterface("Option"))->Selected(true, false);
  // Each start reads the field; a value other than the stored one is kept to 16 bits and shown
  // as it is taken.
  struct Typed {
    const char* text;
    const char* shown;
    uint16_t constant;
  };
  // The field is read each time recording starts. 70000 becomes 65535 and the field is rewritten.
  // The second "030" equals the stored 30, so the field keeps "030". The empty field gives 0,
  // which differs from 30, so it shows "0".
  const Typed typed[] = {
      {"70000", "65535", 65535}, {"70000", "65535", 65535}, {"030", "30", 30}, {"030", "030", 30}, {"", "0", 0},
  };
  for (const Typed& t : typed) {
    SCOPED_TRACE(std::string("typed \"") + t.text + "\"");
    PanelControl("macro_fixed_time_edit")->SetText(t.text);
    Click("macro_btn_starredio");
    EXPECT_EQ(Panel()->DelayMode(), CaptureDelayMode::Constant);
    EXPECT_EQ(Panel()->ConstantDelay(), t.constant);
    EXPECT_EQ(std::string(PanelControl("macro_fixed_time_edit")->GetText().GetData()), t.shown);
    Click("macro_btn_stopredio");
  }

  // The row menu's recordings, each with its own mode and delays.
  struct Case {
    const char* item;
    CaptureMode mode;
    CaptureDelayMode delays;
  };
  const Case cases[] = {
      {"redio_previous_record_time", CaptureMode::InsertBefore, CaptureDelayMode::Constant},  // by the check
      {"redio_previous_ignore_time", CaptureMode::InsertBefore, CaptureDelayMode::None},
      {"redio_later_constant_time", CaptureMode::InsertAfter, CaptureDelayMode::Constant},
      {"macro_action_edit", CaptureMode::Replace, CaptureDelayMode::None},
  };
  // Each menu command starts its own recording, so each case stops it before the next one begins.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Page()->OnMacroMenuCommand(c.item);
    EXPECT_EQ(Panel()->RecordingMode(), c.mode);
    EXPECT_EQ(Panel()->DelayMode(), c.delays);
    Click("macro_btn_stopredio");
    EXPECT_FALSE(Panel()->IsRecording());
  }
}

TEST_F(MacroPanelTest, ARecordingThatCannotCaptureSaysWhyAndLocksNothing) {
  WriteLibrary({{"m0", {}}});
  OpenWithMouse();
  ChooseMacro(0);
  // Every later start of this capture fails with this text, which the panel passes on to a message
  // box.
  capture->FailStarts("no keyboard can be read");
  MessageBoxes boxes;
  Click("macro_btn_starredio");
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"no keyboard can be read"});
  EXPECT_FALSE(Panel()->IsRecording());
  EXPECT_TRUE(PanelControl("macro_btn_starredio")->IsVisible());
  EXPECT_TRUE(PanelControl("DeviceProfileItem")->IsEnabled());
  EXPECT_TRUE(window->GetPaintManager()->FindControl("device_select_layout")->IsEnabled());
}

}  // namespace
}  // namespace vantor
