/*
 * Drives the whole main window through MainWindowFixture: a demo mouse is plugged, profile panel
 * buttons are clicked through the window's Notify, and the drop-down, the page's profile id, the
 * list file and the documents are checked together. FakeChooser answers file dialogs and
 * MessageBoxes answers message boxes without a user, recording what was asked. Profile switches
 * run through the window's timer, so tests wait for them with RunUntil.
 */
#include "profiles/profile_panel.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "devices/device_page.h"
#include "platform/file_chooser.h"
#include "profiles/model/json_file.h"
#include "tests/app/app_test_util.h"
#include "ui/ui_combo.h"
#include "ui/ui_label.h"
#include "ui/ui_resource.h"
#include "windows/message_box.h"

namespace vantor {
namespace {

using app_test::MainWindowFixture;

// Selector index under which the mouse page is found once plugged.
constexpr int kMouseItem = 0;

// Answers every dialog with the path it was given, and keeps the requests.
class FakeChooser : public FileChooser {
 public:
  // Every request is kept so tests can check the save flag and filters; an empty answer acts as a
  // cancelled dialog.
  std::optional<std::string> Choose(const FileChooserRequest& request) override {
    requests.push_back(request);
    return answer;
  }
  bool Available() override { return true; }

  std::optional<std::string> answer;
  std::vector<FileChooserRequest> requests;
};

// Message boxes shown while it lives: their texts, each answered with button.
class MessageBoxes {
 public:
  // Each box is answered by activating the named button, or closed with 0 when no such button
  // exists.
  explicit MessageBoxes(const char* button = "confirm_btn") {
    SetMessageBoxObserver([this, button](CMsgWnd& box) {
      texts.push_back(box.GetMessageText().GetData());
      ui::CControlUI* control = box.GetPaintManager()->FindControl(button);
      if (control) control->Activate();
      else box.Close(0);
    });
  }
  // Clearing the observer keeps later boxes from reaching a destroyed object through the captured
  // this.
  ~MessageBoxes() { SetMessageBoxObserver(nullptr); }
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  std::vector<std::string> texts;
};

std::vector<std::string> NamesOf(const std::vector<ProfileEntry>& entries) {
  std::vector<std::string> names;
  for (const ProfileEntry& e : entries) names.push_back(e.name);
  return names;
}

class ProfilePanelTest : public MainWindowFixture {
 protected:
  // The chooser goes into the services after the fixture's own setup.
  void SetUp() override {
    MainWindowFixture::SetUp();
    services.fileChooser = chooser;
  }

  // The window with the mouse plugged and its page shown.
  void OpenWithMouse() {
    // Waits until the window makes the mouse page active before the panel is used.
    Open();
    demo.Plug("mouse");
    ASSERT_TRUE(RunUntil([&] { return window->ActivePage() == Page(); }));
    ASSERT_NE(Panel(), nullptr);
  }

  CBrevinUSBDevice* Page() { return window->SelectorItem(kMouseItem)->GetPage(); }
  CDeviceProfileUI* Panel() { return Page()->GetProfilePanel(); }
  ui::CControlUI* PanelControl(const char* name) {
    return window->GetPaintManager()->FindSubControlByName(Panel(), name);
  }
  // The drop-down reached through its "Combo" interface.
  ui::CComboUI* Combo() { return static_cast<ui::CComboUI*>(PanelControl("device_profile_combo")->GetInterface("Combo")); }
  std::vector<std::string> ComboNames() {
    std::vector<std::string> names;
    for (int i = 0; i < Combo()->GetCount(); ++i) names.push_back(Combo()->GetItemAt(i)->GetText().GetData());
    return names;
  }

  // A button of the panel clicked, as the main window receives it.
  void Click(const char* name) {
    ui::CControlUI* button = PanelControl(name);
    ASSERT_NE(button, nullptr) << name;
    ui::TNotifyUI msg;
    msg.sType = ui::DUI_MSGTYPE_CLICK;
    msg.pSender = button;
    window->Notify(msg);
  }

  static std::string MouseFolder() { return UserDataFolder("mouse"); }
  // The list file is named ".ini" but holds JSON.
  static std::string ListPath() { return MouseFolder() + "ProfileList.ini"; }
  // An unreadable list gives an empty one, so expectations fail instead of dereferencing nullopt.
  static StoredProfileList Stored() {
    auto stored = ReadProfileListFile(ListPath());
    return stored ? *stored : StoredProfileList{};
  }
  static Json::Value Document(const std::string& uuid) { return JsonFile::Read(MouseFolder() + uuid + ".Json"); }
  static Json::Value DefaultDocument() { return JsonFile::Read(DefaultDataFolder() + "mouse.Json"); }

  // A mouse list written before the program starts: names in order, each document marked with
  // its own name so that copies can be traced.
  static void WriteMouseList(const std::vector<std::string>& names, int select) {
    Json::Value list(Json::objectValue);
    list["profilelist"] = Json::Value(Json::arrayValue);
    for (size_t i = 0; i < names.size(); ++i) {
      // 100 + i keeps three digits, and so the 23-character identifier form, for up to 900 names.
      const std::string uuid = "2026_01_01_00_00_00_" + std::to_string(100 + i);
      Json::Value entry(Json::objectValue);
      entry["profilename"] = names[i];
      entry["profileUUID"] = uuid;
      entry["profileislink"] = 0;
      entry["profilelinkmame"] = "";
      list["profilelist"].append(entry);
      Json::Value doc = DefaultDocument();
      doc["profilename"] = names[i];
      doc["profileUUID"] = uuid;
      doc["marker"] = names[i];
      ASSERT_TRUE(JsonFile::Write(MouseFolder() + uuid + ".Json", doc));
    }
    list["profileselect"] = select;
    ASSERT_TRUE(JsonFile::Write(ListPath(), list));
  }

  // The drop-down and the file list the same profiles, each with its document.
  void ExpectInStep() {
    const StoredProfileList stored = Stored();
    EXPECT_EQ(ComboNames(), NamesOf(stored.entries));
    for (const ProfileEntry& e : stored.entries) {
      const Json::Value doc = Document(e.uuid);
      EXPECT_EQ(doc["profilename"].asString(), e.name);
      EXPECT_EQ(doc["profileUUID"].asString(), e.uuid);
    }
  }

  // A choice in the drop-down, followed through the main window's delayed switch.
  void ChooseAndWait(int index) {
    ASSERT_TRUE(Combo()->SelectItem(index, false, true));
    const std::string uuid = Stored().entries.at(static_cast<size_t>(index)).uuid;
    ASSERT_TRUE(RunUntil([&] { return Page()->GetProfileId() == uuid; }));
  }

  std::shared_ptr<FakeChooser> chooser = std::make_shared<FakeChooser>();
};

// --- the list on first use and from the file -------------------------------------------------

TEST_F(ProfilePanelTest, FirstUseMakesOneSelectedProfileForEveryPage) {
  Open();
  const Json::Value defaults = DefaultDocument();
  ASSERT_TRUE(defaults.isObject());
  for (CBrevinUSBDevice* page : window->Pages()) {
    SCOPED_TRACE(page->GetTypeName());
    CDeviceProfileUI* panel = page->GetProfilePanel();
    ASSERT_NE(panel, nullptr);
    const auto stored = ReadProfileListFile(page->UserDataFolder() + "ProfileList.ini");
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->entries.size(), 1u);
    EXPECT_EQ(stored->entries[0].name, "profile1");
    EXPECT_EQ(stored->selected, 0);
    EXPECT_EQ(page->GetProfileId(), stored->entries[0].uuid);
    EXPECT_EQ(panel->GetSelectedIndex(), 0);
    EXPECT_EQ(panel->GetNameEditText(), "profile1");
    // The document is the kind's default with the entry's name and UUID.
    Json::Value doc = JsonFile::Read(page->UserDataFolder() + stored->entries[0].uuid + ".Json");
    Json::Value expected = JsonFile::Read(page->DefaultDocumentPath());
    expected["profilename"] = "profile1";
    expected["profileUUID"] = stored->entries[0].uuid;
    EXPECT_EQ(doc, expected);
  }
  EXPECT_FALSE(window->Pages()[0]->GetProfilePanel()->IsMenuVisible());
}

TEST_F(ProfilePanelTest, AStoredListIsShownWithItsSelection) {
  WriteMouseList({"Work", "Game", "Night"}, 1);
  OpenWithMouse();
  EXPECT_EQ(ComboNames(), (std::vector<std::string>{"Work", "Game", "Night"}));
  EXPECT_EQ(Panel()->GetSelectedIndex(), 1);
  EXPECT_EQ(Panel()->GetNameEditText(), "Game");
  EXPECT_EQ(Page()->GetProfileId(), Stored().entries[1].uuid);
  EXPECT_EQ(Stored().selected, 1);
}

// Two clicks: the first shows the menu, the second hides it.
TEST_F(ProfilePanelTest, TheMenuButtonShowsAndHidesTheMenu) {
  OpenWithMouse();
  for (bool expected : {true, false}) {
    Click("profile_fun_spread_btn");
    EXPECT_EQ(Panel()->IsMenuVisible(), expected);
    EXPECT_EQ(PanelControl("profile_menu_layout")->IsOwnVisible(), expected);
  }
}

// --- add, delete, copy -----------------------------------------------------------------------

TEST_F(ProfilePanelTest, AddTakesTheFirstFreeNumberUpToFiftyEntries) {
  WriteMouseList({"profile1", "PROFILE2", "profile4"}, 0);
  OpenWithMouse();
  const std::string shownId = Page()->GetProfileId();
  Click("device_add_btn");
  EXPECT_EQ(ComboNames().back(), "profile3");  // names compare without case
  // The new entry is recorded as selected, while the panel and the page stay where they were.
  EXPECT_EQ(Stored().selected, 3);
  EXPECT_EQ(Panel()->GetSelectedIndex(), 0);
  EXPECT_EQ(Page()->GetProfileId(), shownId);
  Json::Value expected = DefaultDocument();
  expected["profilename"] = "profile3";
  expected["profileUUID"] = Stored().entries[3].uuid;
  EXPECT_EQ(Document(Stored().entries[3].uuid), expected);

  while (Combo()->GetCount() < 50) {
    const int before = Combo()->GetCount();
    Click("device_add_btn");
    ASSERT_EQ(Combo()->GetCount(), before + 1);
  }
  EXPECT_EQ(ComboNames().back(), "profile50");
  Click("device_add_btn");
  EXPECT_EQ(Combo()->GetCount(), 50);
  EXPECT_EQ(Stored().entries.size(), 50u);
  ExpectInStep();
}

// Which index is recorded at once and which is shown afterwards can differ, as the cases show.
struct DeleteCase {
  const char* label;
  int selected;
  std::vector<std::string> remaining;
  int recordedAtOnce;  // "profileselect" right after the delete
  int shownAfter;      // the entry the drop-down and, after the switch, the page move to
};

// Lets gtest print a case by its label.
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.label; }

class ProfilePanelDeleteTest : public ProfilePanelTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(ProfilePanelDeleteTest, RemovesTheSelectedEntryAndSwitchesToTheOneInItsPlace) {
  const DeleteCase& c = GetParam();
  WriteMouseList({"A", "B", "C"}, 0);
  OpenWithMouse();
  // A non-first entry is chosen and switched to before deleting, so the page is on it.
  if (c.selected != 0) ChooseAndWait(c.selected);
  const std::string removed = Stored().entries[static_cast<size_t>(c.selected)].uuid;
  Click("device_sub_btn");
  EXPECT_EQ(NamesOf(Stored().entries), c.remaining);
  EXPECT_EQ(Stored().selected, c.recordedAtOnce);
  EXPECT_FALSE(std::filesystem::exists(MouseFolder() + removed + ".Json"));
  EXPECT_EQ(Panel()->GetSelectedIndex(), c.shownAfter);
  const std::string next = Stored().entries[static_cast<size_t>(c.shownAfter)].uuid;
  ASSERT_TRUE(RunUntil([&] { return Page()->GetProfileId() == next; }));
  EXPECT_EQ(Stored().selected, c.shownAfter);
  ExpectInStep();
}

// Deleting A records 0 and shows 0. Deleting B records 0, the entry before, but shows 1, now C.
// Deleting C records 1 and shows 1.
INSTANTIATE_TEST_SUITE_P(Cases, ProfilePanelDeleteTest,
                         ::testing::Values(DeleteCase{"First", 0, {"B", "C"}, 0, 0},
                                           DeleteCase{"Middle", 1, {"A", "C"}, 0, 1},
                                           DeleteCase{"Last", 2, {"A", "B"}, 1, 1}),
                         [](const ::testing::TestParamInfo<DeleteCase>& tc) { return std::string(tc.param.label); });

// With one entry, the delete button changes neither the list nor the document.
TEST_F(ProfilePanelTest, TheLastEntryIsNotDeleted) {
  OpenWithMouse();
  const StoredProfileList before = Stored();
  Click("device_sub_btn");
  EXPECT_EQ(ComboNames(), std::vector<std::string>{"profile1"});
  EXPECT_EQ(Stored().entries, before.entries);
  EXPECT_TRUE(std::filesystem::exists(MouseFolder() + before.entries[0].uuid + ".Json"));
  EXPECT_EQ(Panel()->GetSelectedIndex(), 0);
}

// "Game" gives "Game copy". "A copy" finds "A copy copy" taken and gives "A copy copy copy".
// "Game" again finds "Game copy" taken and gives "Game copy copy". The stored selection and the
// panel index never move.
TEST_F(ProfilePanelTest, CopyAppendsTheSelectedDocumentUnderAFreeName) {
  struct Case {
    int selected;
    const char* expected;
  };
  WriteMouseList({"Game", "A copy", "A copy copy"}, 0);
  OpenWithMouse();
  for (const Case& c : {Case{0, "Game copy"}, Case{1, "A copy copy copy"}, Case{0, "Game copy copy"}}) {
    SCOPED_TRACE(c.expected);
    if (Panel()->GetSelectedIndex() != c.selected) ChooseAndWait(c.selected);
    const ProfileEntry source = Stored().entries[static_cast<size_t>(c.selected)];
    const int recorded = Stored().selected;
    Click("device_copy_btn");
    const ProfileEntry copy = Stored().entries.back();
    EXPECT_EQ(copy.name, c.expected);
    EXPECT_NE(copy.uuid, source.uuid);
    EXPECT_EQ(Stored().selected, recorded);
    EXPECT_EQ(Panel()->GetSelectedIndex(), c.selected);
    Json::Value expected = Document(source.uuid);
    expected["profilename"] = c.expected;
    expected["profileUUID"] = copy.uuid;
    EXPECT_EQ(Document(copy.uuid), expected);
  }
  ExpectInStep();
}

// --- rename and reset ------------------------------------------------------------------------

TEST_F(ProfilePanelTest, RenameAcceptsAFreeNameAndExplainsARefusal) {
  struct Case {
    const char* typed;
    const char* message;  // "" when none
    const char* stored;   // the selected entry's name afterwards
  };
  WriteMouseList({"Work", "Game"}, 0);
  OpenWithMouse();
  for (const Case& c : {Case{"", "message_text_25", "Work"}, Case{"   ", "message_text_25", "Work"},
                        Case{"GAME", "message_text_5", "Work"}, Case{"WORK", "", "WORK"},
                        Case{" Late night ", "", " Late night "}}) {
    SCOPED_TRACE(std::string("'") + c.typed + "'");
    MessageBoxes boxes;
    Panel()->SetNameEditText(c.typed);
    Click("device_profile_edit_save_btn");
    EXPECT_EQ(boxes.texts, *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(Stored().entries[0].name, c.stored);
    EXPECT_EQ(Document(Stored().entries[0].uuid)["profilename"].asString(), c.stored);
    EXPECT_EQ(ComboNames()[0], c.stored);
    EXPECT_EQ(Combo()->GetItemAt(0)->GetUserData(), c.stored);
    EXPECT_EQ(Stored().entries[1].name, "Game");
  }
  ExpectInStep();
}

// Reset always asks with message_text_22. Cancelling keeps the edited document, confirming
// restores the default with name and UUID kept, and the other entry is untouched. The window is
// enabled again afterwards.
TEST_F(ProfilePanelTest, ResetRestoresTheDefaultDocumentOnlyWhenConfirmed) {
  struct Case {
    const char* button;
    bool restored;
  };
  WriteMouseList({"Work", "Game"}, 1);
  OpenWithMouse();
  const ProfileEntry game = Stored().entries[1];
  for (const Case& c : {Case{"cancel_btn", false}, Case{"confirm_btn", true}}) {
    SCOPED_TRACE(c.button);
    Json::Value edited = Document(game.uuid);
    edited["marker"] = "edited";
    ASSERT_TRUE(JsonFile::Write(MouseFolder() + game.uuid + ".Json", edited));
    MessageBoxes boxes(c.button);
    Click("device_reset_btn");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"message_text_22"});
    Json::Value expected = DefaultDocument();
    expected["profilename"] = "Game";
    expected["profileUUID"] = game.uuid;
    EXPECT_EQ(Document(game.uuid), c.restored ? expected : edited);
    EXPECT_EQ(Stored().entries[0], (ProfileEntry{"Work", "2026_01_01_00_00_00_100"}));
  }
  EXPECT_TRUE(window->IsWindowEnabled());
}

// --- import and export -----------------------------------------------------------------------

TEST_F(ProfilePanelTest, ExportWritesTheSelectedDocumentUnderTheChosenPath) {
  WriteMouseList({"Work", "Game"}, 1);
  OpenWithMouse();
  const std::string target = (home.Root() / "exported").string();  // no extension: kept as chosen
  chooser->answer = target;
  Click("device_export_btn");
  ASSERT_EQ(chooser->requests.size(), 1u);
  EXPECT_TRUE(chooser->requests[0].save);
  ASSERT_EQ(chooser->requests[0].filters.size(), 1u);
  EXPECT_EQ(chooser->requests[0].filters[0].patterns, std::vector<std::string>{"*.json"});
  EXPECT_EQ(JsonFile::Read(target), Document(Stored().entries[1].uuid));

  // A cancelled dialog and an empty answer write nothing.
  std::filesystem::remove(target);
  for (const std::optional<std::string>& answer : {std::optional<std::string>(), std::optional<std::string>("")}) {
    chooser->answer = answer;
    Click("device_export_btn");
  }
  EXPECT_EQ(chooser->requests.size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(target));
}

// Import shows no message box, not even for a refused file. Name clashes are resolved as in the
// list tests, other members are carried over, and the stored selection stays 0.
TEST_F(ProfilePanelTest, ImportAddsAProfileDocumentUnderAFreeName) {
  struct Case {
    const char* label;
    const char* content;  // nullptr: the dialog is cancelled
    const char* added;    // nullptr: nothing is added
  };
  const Case cases[] = {
      {"clashing name", R"({"profilename":"Work","profileUUID":"x","Device":[{"DPI":3}],"extra":7})", "Work(1)"},
      {"clashing twice", R"({"profilename":"work","profileUUID":"y"})", "work(1)(2)"},
      {"free name", R"({"profilename":"Lan party","profileUUID":5})", "Lan party"},
      {"cancelled", nullptr, nullptr},
      {"not JSON", "profilename: Work", nullptr},
      {"not an object", R"(["profilename","profileUUID"])", nullptr},
      {"no name", R"({"profileUUID":"z"})", nullptr},
      {"no UUID", R"({"profilename":"Solo"})", nullptr},
      {"null UUID", R"({"profilename":"Solo","profileUUID":null})", nullptr},
  };
  WriteMouseList({"Work"}, 0);
  OpenWithMouse();
  const std::string source = (home.Root() / "import.json").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    chooser->answer.reset();
    if (c.content) {
      // The file is written and offered only when the case has content; otherwise the reset answer
      // cancels the dialog.
      std::ofstream(source, std::ios::trunc) << c.content;
      chooser->answer = source;
    }
    const size_t before = Stored().entries.size();
    MessageBoxes boxes;
    Click("device_import_btn");
    EXPECT_TRUE(boxes.texts.empty());
    if (!c.added) {
      EXPECT_EQ(Stored().entries.size(), before);
      continue;
    }
    ASSERT_EQ(Stored().entries.size(), before + 1);
    const ProfileEntry added = Stored().entries.back();
    EXPECT_EQ(added.name, c.added);
    // Every other member is carried over; the imported file stays as it was.
    Json::Value expected = JsonFile::Parse(c.content);
    expected["profilename"] = c.added;
    expected["profileUUID"] = added.uuid;
    EXPECT_EQ(Document(added.uuid), expected);
    EXPECT_EQ(JsonFile::Read(source), JsonFile::Parse(c.content));
    EXPECT_EQ(Stored().selected, 0);
  }
  EXPECT_FALSE(chooser->requests.empty());
  EXPECT_FALSE(chooser->requests[0].save);
  ExpectInStep();
}

// --- switching -------------------------------------------------------------------------------

TEST_F(ProfilePanelTest, AChoiceSwitchesTheProfileAfterAPause) {
  WriteMouseList({"Work", "Game"}, 0);
  OpenWithMouse();
  const std::string work = Stored().entries[0].uuid;
  const std::string game = Stored().entries[1].uuid;
  ASSERT_EQ(Page()->GetProfileId(), work);
  ASSERT_TRUE(Combo()->SelectItem(1, false, true));
  // Nothing changes until the main window's timer runs the switch.
  EXPECT_EQ(Page()->GetProfileId(), work);
  EXPECT_EQ(Stored().selected, 0);
  ASSERT_TRUE(RunUntil([&] { return Page()->GetProfileId() == game; }));
  EXPECT_EQ(Stored().selected, 1);
  EXPECT_EQ(Panel()->GetCurrentUuid(), game);
  EXPECT_EQ(Panel()->GetNameEditText(), "Game");
}

// Choices 1, 2, 3, 2 made quickly lead to a single switch, to C; the page is never seen on B or D.
TEST_F(ProfilePanelTest, QuickChoicesEndInOneSwitchToTheLast) {
  WriteMouseList({"A", "B", "C", "D"}, 0);
  OpenWithMouse();
  const StoredProfileList stored = Stored();
  for (int index : {1, 2, 3, 2}) ASSERT_TRUE(Combo()->SelectItem(index, false, true));
  std::set<std::string> seen;
  ASSERT_TRUE(RunUntil([&] {
    seen.insert(Page()->GetProfileId());
    return Page()->GetProfileId() == stored.entries[2].uuid;
  }));
  EXPECT_EQ(seen, (std::set<std::string>{stored.entries[0].uuid, stored.entries[2].uuid}));
  EXPECT_EQ(Stored().selected, 2);
}

// Before the delayed switch, rename acts on the entry chosen in the drop-down, not on the one the
// page still shows.
TEST_F(ProfilePanelTest, CommandsActOnTheChosenEntryBeforeItsSwitch) {
  WriteMouseList({"Work", "Game"}, 0);
  OpenWithMouse();
  ASSERT_TRUE(Combo()->SelectItem(1, false, true));
  Panel()->SetNameEditText("Evening");
  Click("device_profile_edit_save_btn");
  EXPECT_EQ(NamesOf(Stored().entries), (std::vector<std::string>{"Work", "Evening"}));
  ExpectInStep();
}

// 0 gives no message. -1 gives the text id message_text_7. A positive count gives message_text_16
// with "%d" replaced by the number, as ready text.
TEST_F(ProfilePanelTest, MacroWriteResultsAreToldInTheCurrentLanguage) {
  Open();
  EXPECT_FALSE(MacroWriteMessage(0).has_value());
  const auto failed = MacroWriteMessage(-1);
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->text, "message_text_7");
  EXPECT_TRUE(failed->isTextId);
  std::string expected = ui::CResourceManager::GetInstance()->GetText("message_text_16").GetData();
  ASSERT_NE(expected.find("%d"), std::string::npos) << expected;
  expected.replace(expected.find("%d"), 2, "1000");
  const auto written = MacroWriteMessage(1000);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->text, expected);
  EXPECT_FALSE(written->isTextId);
}

// --- tab options -----------------------------------------------------------------------------

using TabSet = std::set<std::string>;

// IsOwnVisible reads each tab's own flag, not whether its parents are shown.
TabSet VisibleTabs(ui::CPaintManagerUI* pm, CDeviceProfileUI* panel) {
  TabSet shown;
  for (const char* name : kFunctionTabNames) {
    ui::CControlUI* tab = pm->FindSubControlByName(panel, name);
    EXPECT_NE(tab, nullptr) << name;
    if (tab && tab->IsOwnVisible()) shown.insert(name);
  }
  return shown;
}

// Each set holds the tabs visible for a kind on a fresh page.
const TabSet kAllTabs(kFunctionTabNames.begin(), kFunctionTabNames.end());
const TabSet kMouseTabs{"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab"};
const TabSet kKeyboardTabs{"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab"};
const TabSet kLightingOnly{"deng_Op_tab"};
const TabSet kHeadsetTabs{"deng_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};

// Each of the four kinds shown has its tab set, with only the lighting tab selected.
TEST_F(ProfilePanelTest, EveryPageShowsTheTabsOfItsKindWithLightingSelected) {
  Open();
  struct Case {
    int type;
    const TabSet& shown;
  };
  const Case cases[] = {{1, kKeyboardTabs}, {2, kMouseTabs}, {3, kLightingOnly}, {7, kHeadsetTabs}};
  std::set<int> checked;
  for (CBrevinUSBDevice* page : window->Pages()) {
    SCOPED_TRACE(page->GetTypeName());
    const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const Case& k) { return k.type == page->GetDeviceType(); });
    ASSERT_NE(c, std::end(cases)) << page->GetDeviceType();
    checked.insert(c->type);
    CDeviceProfileUI* panel = page->GetProfilePanel();
    EXPECT_EQ(VisibleTabs(window->GetPaintManager(), panel), c->shown);
    for (const char* name : kFunctionTabNames) {
      auto* option = static_cast<ui::COptionUI*>(window->GetPaintManager()->FindSubControlByName(panel, name)->GetInterface("Option"));
      EXPECT_EQ(option->IsSelected(), std::string(name) == "deng_Op_tab") << name;
    }
  }
  EXPECT_EQ(checked.size(), 4u);
}

// Starting from all tabs shown, kind 1 hides only the cursor tab, kinds 2 and 6 hide none, kinds
// 3, 5 and 7 keep lighting plus the headset tabs, and kind 4 also keeps system. From all tabs
// hidden, kind 7 brings back only its three headset tabs, and lighting stays hidden.
TEST_F(ProfilePanelTest, TheTabRuleHidesAndShowsPerKind) {
  struct Case {
    int kind;
    TabSet shown;  // starting from all eight shown
  };
  const TabSet kNoCursor{"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "6533_voice_Op_tab", "magic_Op_tab",
                         "Virtual7.1_Op_tab"};
  const TabSet kPad{"deng_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};
  const TabSet kPadWithSystem{"deng_Op_tab", "system_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};
  const Case cases[] = {{1, kNoCursor}, {2, kAllTabs}, {3, kPad}, {4, kPadWithSystem}, {5, kPad}, {6, kAllTabs}, {7, kPad}};
  Open();
  CDeviceProfileUI* panel = window->Pages()[0]->GetProfilePanel();
  ui::CPaintManagerUI* pm = window->GetPaintManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    for (const char* name : kFunctionTabNames) pm->FindSubControlByName(panel, name)->SetVisible(true);
    panel->SetDeviceKind(c.kind);
    panel->ApplyTabRule();
    EXPECT_EQ(VisibleTabs(pm, panel), c.shown);
  }
  // The headset's own tabs come back when hidden before.
  for (const char* name : kFunctionTabNames) pm->FindSubControlByName(panel, name)->SetVisible(false);
  panel->SetDeviceKind(7);
  panel->ApplyTabRule();
  EXPECT_EQ(VisibleTabs(pm, panel), (TabSet{"6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"}));
}

// A tab's number is its place in kFunctionTabNames plus one (macro 3, cursor 5, lighting 1). The
// page takes that number, and only that tab stays selected; SelectTab(0) clears all.
TEST_F(ProfilePanelTest, ChoosingATabSelectsItAloneAndSwitchesThePage) {
  OpenWithMouse();
  struct Case {
    const char* tab;
    int number;
  };
  for (const Case& c : {Case{"macro_Op_tab", 3}, Case{"cursor_Op_tab", 5}, Case{"deng_Op_tab", 1}}) {
    SCOPED_TRACE(c.tab);
    auto* option = static_cast<ui::COptionUI*>(PanelControl(c.tab)->GetInterface("Option"));
    ASSERT_TRUE(option->Activate());
    EXPECT_EQ(Page()->GetFunctionSwitch(), c.number);
    for (size_t i = 0; i < kFunctionTabNames.size(); ++i) {
      auto* other = static_cast<ui::COptionUI*>(PanelControl(kFunctionTabNames[i])->GetInterface("Option"));
      EXPECT_EQ(other->IsSelected(), static_cast<int>(i) + 1 == c.number) << kFunctionTabNames[i];
    }
  }
  // A number outside the eight clears them all.
  Panel()->SelectTab(0);
  for (const char* name : kFunctionTabNames) {
    EXPECT_FALSE(static_cast<ui::COptionUI*>(PanelControl(name)->GetInterface("Option"))->IsSelected()) << name;
  }
}

}  // namespace
}  // namespace vantor
