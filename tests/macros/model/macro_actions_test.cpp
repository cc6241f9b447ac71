/*
 * Checks MacroActionList and its helpers: how a stored JSON event renders as a row view, how
 * number fields are clamped, how inserts, moves and deletes follow the selection, how menu and
 * captured events are placed and timed, and what PrepareSave writes. Rows are built from lettered
 * key events, so the order of a list can be compared as a string such as "ABC". The delay text of
 * each row shows whether the row was rebuilt from its event. Captured events draw their gaps from
 * a GapSource callback that counts its calls, so the tests can see when placement asks for time
 * and when it does not.
 */
#include "macros/model/macro_actions.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tests/profiles/model/profile_test_util.h"

namespace vantor {
namespace {

using vantor::testing::J;

// Key A (usage 4) pressed or released, with a delay as given (text or integer JSON).
Json::Value KeyA(bool pressed, const std::string& delay) {
  // The delay text is spliced into the JSON as it stands, so "0" gives an integer delay and
  // R"("1")" gives a string one; the capture tests compare against both forms.
  return J(std::string(R"({"Action": ")") + (pressed ? "down" : "up") + R"(", "Button": 4, "Type": 10, "Delay": )" +
           delay + "}");
}

// The event a row holds.
Json::Value EventOf(const MacroActionList& list, size_t row) { return JsonFile::Parse(list.Row(row).eventText); }

// A list of rows told apart by their key (usage 4 + i), each with delay 10 * (i + 1).
MacroActionList Lettered(size_t n) {
  MacroActionList list;
  std::vector<Json::Value> events;
  for (size_t i = 0; i < n; ++i) {
    Json::Value e = J(R"({"Action": "down", "Type": 10})");
    // Button 4 + i lets Letters map each row back to 'A' + i.
    e["Button"] = static_cast<int>(4 + i);
    // Delays are stored as the strings 10, 20, 30 and so on, so a row's delay text tells which
    // letter it belongs to after a move.
    e["Delay"] = std::to_string(10 * (i + 1));
    events.push_back(e);
  }
  list.Load(events);
  return list;
}

// The rows' keys as letters, "ABC".
std::string Letters(const MacroActionList& list) {
  std::string letters;
  // Reads each Button back from the row's stored event text rather than from its view, so a row
  // inserted with Button 29 shows as Z and one with 28 as Y.
  for (size_t i = 0; i < list.Size(); ++i) letters += static_cast<char>('A' + EventOf(list, i)["Button"].asInt() - 4);
  return letters;
}

TEST(MacroRows, EachEventTypeRendersItsNameStyleAndAction) {
  using namespace macro_style;
  // Each case gives an event and the name key, both styles, action text and delay text that
  // RenderMacroEvent should give. The cases show that only the exact lowercase "down" counts as a
  // press and that a missing delay shows as 0. Delays are clamped to 65535 and read from their
  // leading digits. Types 4 and 5 show their Button as action text, and a null event renders as an
  // up with no name or style.
  struct Case {
    const char* event;
    const char* nameKey;
    std::string_view nameStyle;
    std::string_view actionStyle;
    const char* actionText;
    const char* delay;
  } cases[] = {
      {R"({"Action": "down", "Button": 4, "Type": 10, "Delay": "120"})", "keyboard_key_A", kKeyboard, kDown, "", "120"},
      {R"({"Action": "up", "Button": 88, "Type": 10, "Delay": 0})", "keyboard_key_Num Enter", kKeyboard, kUp, "", "0"},
      {R"({"Action": "Down", "Button": 40, "Type": 10})", "keyboard_key_Enter", kKeyboard, kUp, "", "0"},
      {R"({"Action": "down", "Button": 0, "Type": 10})", "", kKeyboard, kDown, "", "0"},   // modifiers are not keys
      {R"({"Action": "down", "Button": 200, "Type": 10})", "", kKeyboard, kDown, "", "0"},
      {R"({"Action": "down", "Button": 2, "Type": 9})", "keyboard_key_LShift", kKeyboard, kDown, "", "0"},
      {R"({"Action": "down", "Button": 128, "Type": 9})", "keyboard_key_RWin", kKeyboard, kDown, "", "0"},
      {R"({"Action": "down", "Button": 3, "Type": 9})", "", kKeyboard, kDown, "", "0"},     // two modifiers
      {R"({"Action": "up", "Button": 1, "Type": 1})", "mouse_key_left", kMouse, kUp, "", "0"},
      {R"({"Action": "down", "Button": 16, "Type": 1})", "mouse_key_forward", kMouse, kDown, "", "0"},
      {R"({"Action": "up", "Button": 8, "Type": 1})", "mouse_key_back", kMouse, kUp, "", "0"},
      {R"({"Action": "down", "Button": 32, "Type": 1})", "", kMouse, kDown, "", "0"},
      {R"({"Action": "down", "Button": 10, "Type": 4})", "mouse_move_to_left_text", kMouse, kText, "10", "0"},
      {R"({"Action": "up", "Button": 255, "Type": 4})", "mouse_move_to_right_text", kMouse, kText, "255", "0"},
      {R"({"Action": "down", "Button": 3, "Type": 5})", "mouse_move_to_up_text", kMouse, kText, "3", "0"},
      {R"({"Action": "up", "Button": 0, "Type": 5})", "mouse_move_to_down_text", kMouse, kText, "0", "0"},
      {R"({"Action": "down", "Button": 7, "Type": 2})", "", kMouse, kText, "", "0"},
      {R"({"Action": "down", "Button": 4, "Type": 7})", "", "", kDown, "", "0"},
      {R"({"Action": "up", "Button": 4, "Type": 10, "Delay": "70000"})", "keyboard_key_A", kKeyboard, kUp, "", "65535"},
      {R"({"Action": "up", "Button": 4, "Type": 10, "Delay": "12ms"})", "keyboard_key_A", kKeyboard, kUp, "", "12"},
      {"null", "", "", kUp, "", "0"},
  };
  for (const Case& c : cases) {
    const MacroRowView view = RenderMacroEvent(JsonFile::Parse(c.event));
    // The whole view is compared at once, and the event text is streamed so a failure names its
    // case.
    EXPECT_EQ(view, (MacroRowView{c.nameKey, c.nameStyle, c.actionStyle, c.actionText, c.delay})) << c.event;
  }
}

TEST(MacroRows, NumberFieldsAreLimitedInsteadOfWrapping) {
  // Each case gives field text, the limit it is held to and the text the field should show: values
  // above the limit become the limit, leading zeros are dropped, and an empty field stays empty
  // rather than turning into 0.
  struct Case {
    const char* text;
    uint32_t limit;
    const char* field;
  } cases[] = {
      {"300", kMaxMoveDistance, "255"}, {"255", kMaxMoveDistance, "255"}, {"12", kMaxMoveDistance, "12"},
      {"", kMaxMoveDistance, ""},       {"0300", kMaxMoveDistance, "255"}, {"70000", kMaxDelay, "65535"},
      {"65535", kMaxDelay, "65535"},    {"99999999999999", kMaxDelay, "65535"},
  };
  for (const Case& c : cases) EXPECT_EQ(LimitedNumberText(c.text, c.limit), c.field) << c.text;

  // A distance of 300 moves 255 counts, not 300 & 255 = 44.
  MacroActionList list;
  // ParseMoveDistance clamps 300 to 255. Left is stored as a down of Type 4 and Down as an up of
  // Type 5, matching how RenderMacroEvent names those pairs above.
  list.InsertPointerMove(PointerMove::Left, ParseMoveDistance("300"), 50);
  // Text with no digits gives a distance of 0, which still inserts a row.
  list.InsertPointerMove(PointerMove::Down, ParseMoveDistance("x"), 50);
  EXPECT_EQ(EventOf(list, 0), J(R"({"Action": "down", "Button": 255, "Type": 4, "Delay": "50"})"));
  EXPECT_EQ(EventOf(list, 1), J(R"({"Action": "up", "Button": 0, "Type": 5, "Delay": "50"})"));
}

TEST(MacroRows, InsertsRelativeToTheSelectionMoveTheSelectionAsTheListDoes) {
  // selected is the row chosen before the insert (-1 for none), index is what InsertRow should
  // return and selectedAfter is where the selection should end. Before the selection, the selected
  // row stays selected at its shifted index; after it or at the end, the new row becomes selected;
  // with nothing selected, only End inserts.
  struct Case {
    int selected;
    InsertPosition where;
    std::optional<size_t> index;
    const char* letters;  // Z is the new row
    int selectedAfter;
  } cases[] = {
      {0, InsertPosition::BeforeSelection, 0, "ZABC", 1},
      {2, InsertPosition::BeforeSelection, 2, "ABZC", 3},
      {0, InsertPosition::AfterSelection, 1, "AZBC", 1},
      {2, InsertPosition::AfterSelection, 3, "ABCZ", 3},
      {1, InsertPosition::End, 3, "ABCZ", 3},
      {-1, InsertPosition::End, 3, "ABCZ", 3},
      {-1, InsertPosition::BeforeSelection, std::nullopt, "ABC", -1},
      {-1, InsertPosition::AfterSelection, std::nullopt, "ABC", -1},
  };
  for (const Case& c : cases) {
    MacroActionList list = Lettered(3);
    list.Select(c.selected);
    Json::Value z = KeyA(true, R"("1")");
    // Button 4 + 25 makes the new row read as Z, apart from the three lettered rows.
    z["Button"] = 4 + 25;
    // InsertRow returns the new row's index, or nothing when it places no row.
    EXPECT_EQ(list.InsertRow(c.where, MakeMacroActionRow(z)), c.index) << c.letters;
    EXPECT_EQ(Letters(list), c.letters);
    EXPECT_EQ(list.Selected(), c.selectedAfter) << c.letters;
  }
}

TEST(MacroRows, MovesTakeTheSelectedRowAndStopAtTheEnds) {
  // Up and Down swap the selected row with its neighbour; Top and Bottom carry it to an end and
  // shift the rows between. The selection follows the row. At an end, or with nothing selected,
  // the list is untouched and no move is reported.
  enum Op { Up, Down, Top, Bottom };
  struct Case {
    int selected;
    Op op;
    const char* letters;
    int selectedAfter;
  } cases[] = {
      {2, Up, "ACBD", 1},   {0, Up, "ABCD", 0},     {1, Down, "ACBD", 2}, {3, Down, "ABCD", 3},
      {2, Top, "CABD", 0},  {0, Top, "ABCD", 0},    {1, Bottom, "ACDB", 3}, {3, Bottom, "ABCD", 3},
      {-1, Up, "ABCD", -1}, {-1, Down, "ABCD", -1}, {-1, Top, "ABCD", -1}, {-1, Bottom, "ABCD", -1},
  };
  for (const Case& c : cases) {
    MacroActionList list = Lettered(4);
    list.Select(c.selected);
    // Typing an unsaved delay into the row that moves lets the checks below see that a move
    // rebuilds the row from its stored event.
    if (c.selected >= 0) list.SetDelayText(static_cast<size_t>(c.selected), "999");  // typed, not saved
    std::optional<RowMove> move;
    switch (c.op) {
      case Up: move = list.MoveUp(); break;
      case Down: move = list.MoveDown(); break;
      case Top: move = list.MoveToTop(); break;
      case Bottom: move = list.MoveToBottom(); break;
    }
    EXPECT_EQ(Letters(list), c.letters) << c.selected << " " << c.op;
    EXPECT_EQ(list.Selected(), c.selectedAfter) << c.selected << " " << c.op;
    // A move is reported exactly when the selection changed, so a request at an end returns
    // nothing.
    EXPECT_EQ(move.has_value(), c.selected != c.selectedAfter) << c.selected << " " << c.op;
    if (move) {
      EXPECT_EQ(move->from, static_cast<size_t>(c.selected));
      EXPECT_EQ(move->to, static_cast<size_t>(c.selectedAfter));
      // The moved row is rebuilt from its event: the unsaved field goes back to the stored delay.
      const int letter = EventOf(list, move->to)["Button"].asInt() - 4;
      EXPECT_EQ(list.Row(move->to).delayText, std::to_string(10 * (letter + 1)));
    }
  }
}

TEST(MacroRows, DeletingTakesTheSelectedRowOrAll) {
  MacroActionList list = Lettered(3);
  // With no selection, DeleteSelected removes nothing and reports no row.
  EXPECT_FALSE(list.DeleteSelected());
  list.Select(1);
  // The reported value is the index of the removed row, and the selection is cleared rather than
  // moved to a neighbour.
  EXPECT_EQ(list.DeleteSelected(), 1u);
  EXPECT_EQ(Letters(list), "AC");
  EXPECT_EQ(list.Selected(), -1);
  list.Select(1);
  // DeleteAll clears the selection too, and an empty list saves as an empty vector.
  list.DeleteAll();
  EXPECT_EQ(list.Size(), 0u);
  EXPECT_EQ(list.Selected(), -1);
  EXPECT_TRUE(list.PrepareSave().empty());
}

TEST(MacroRows, MenuInsertsGoAfterTheSelectionWithTheConstantDelay) {
  // MouseMenuItemRows turns a menu item name into rows of the mouse action table, each placed with
  // InsertMouseAction and the constant 50. Rows land after the selection, or after the first row
  // when nothing is selected. An insert into an empty list selects nothing, while every other
  // insert selects the new row. Both spellings of forward click give rows, and an unknown name
  // gives none.
  struct Case {
    int rows;
    int selected;
    const char* item;
    std::vector<size_t> at;  // where the menu's rows land, in order
    int selectedAfter;
  } cases[] = {
      {3, 1, "left_click", {2, 3}, 3},
      {3, -1, "left_click", {1, 2}, 2},  // none selected: after the first row
      {0, -1, "Forward_Click", {0, 1}, 1},
      {0, -1, "back_up", {0}, -1},  // nothing is selected after inserting into an empty list
      {3, 2, "right_down", {3}, 3},
      {3, 2, "unknown", {}, 2},
  };
  for (const Case& c : cases) {
    MacroActionList list = Lettered(static_cast<size_t>(c.rows));
    list.Select(c.selected);
    std::vector<size_t> at;
    for (size_t row : MouseMenuItemRows(c.item)) {
      if (auto index = list.InsertMouseAction(row, 50)) at.push_back(*index);
    }
    EXPECT_EQ(at, c.at) << c.item;
    EXPECT_EQ(list.Selected(), c.selectedAfter) << c.item;
    // Each returned index stands for one added row, so the size grows by exactly that count.
    EXPECT_EQ(list.Size(), static_cast<size_t>(c.rows) + c.at.size());
  }

  MacroActionList list = Lettered(2);
  list.Select(0);
  for (size_t row : MouseMenuItemRows("forward_click")) list.InsertMouseAction(row, 50);
  // The forward click item is a press then a release of Button 16 as Type 1 mouse events, both
  // with the menu's delay as a string.
  EXPECT_EQ(EventOf(list, 1), J(R"({"Action": "down", "Button": 16, "Type": 1, "Delay": "50"})"));
  EXPECT_EQ(EventOf(list, 2), J(R"({"Action": "up", "Button": 16, "Type": 1, "Delay": "50"})"));
  EXPECT_EQ(list.Row(1).delayText, "50");
  EXPECT_EQ(list.View(2).nameKey, "mouse_key_forward");
  EXPECT_FALSE(list.InsertMouseAction(10, 50));  // pointer moves have their own insert
}

// The gaps a recording's clock hands out, in order; counts how often it was asked.
struct GapSource {
  // Gaps are handed out front first; once they run out, every further call gives 0.
  std::deque<uint16_t> gaps;
  int asked = 0;
  // The callback captures this, so the GapSource must outlive every PlaceCaptured call given it;
  // asked keeps counting after the gaps run out.
  std::function<uint16_t()> Next() {
    return [this] {
      ++asked;
      const uint16_t gap = gaps.empty() ? 0 : gaps.front();
      if (!gaps.empty()) gaps.pop_front();
      return gap;
    };
  }
};

// A key press or release of the given usage with a delay of 0; the row delays checked below come
// from placement.
MacroEvent KeyEvent(uint8_t usage, bool pressed) { return MacroEvent{pressed, usage, macro_type::kKey, 0}; }

TEST(MacroCapture, RecordingIntoAnEmptyListPutsEachGapIntoTheRowBefore) {
  MacroActionList list;
  GapSource clock{{15, 120}};
  // The first event of a recording into an empty list asks the clock once, but with no row before
  // it that first gap of 15 is thrown away.
  auto first = list.PlaceCaptured(CaptureMode::Append, KeyEvent(4, true), 0, clock.Next());
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->retimed);
  // The first row holds the integer 0 until the next event's gap replaces it.
  EXPECT_EQ(EventOf(list, 0), KeyA(true, "0"));
  EXPECT_TRUE(EventOf(list, 0)["Delay"].isInt());
  EXPECT_EQ(list.Row(0).delayText, "0");

  // The second event's gap, 120, retimes row 0. retimed names the row whose delay was replaced and
  // row names the new one, which becomes selected.
  auto second = list.PlaceCaptured(CaptureMode::Append, KeyEvent(4, false), 0, clock.Next());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->row, 1u);
  EXPECT_EQ(second->retimed, 0u);
  // Only the first row of the empty list started as the integer 0; the retimed delay and the new
  // row's delay are both strings.
  EXPECT_EQ(EventOf(list, 0), KeyA(true, R"("120")"));
  EXPECT_EQ(EventOf(list, 1), KeyA(false, R"("0")"));
  EXPECT_EQ(list.Row(0).delayText, "120");
  EXPECT_EQ(list.Selected(), 1);
  EXPECT_EQ(clock.asked, 2);

  // PrepareSave writes the delay fields back, so both rows are saved with string delays.
  const auto saved = list.PrepareSave();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0]["Delay"], "120");
  EXPECT_EQ(saved[1]["Delay"], "0");
}

TEST(MacroCapture, AConstantDelayRecordingEndsEveryRowWithTheConstant) {
  MacroActionList list;
  GapSource clock{{30, 30, 30}};
  // The constant 30 is passed as the third argument. The first row still starts at 0 and reaches
  // 30 only once the next event arrives, while by the end even the newest row holds 30.
  list.PlaceCaptured(CaptureMode::Append, KeyEvent(4, true), 30, clock.Next());
  EXPECT_EQ(list.Row(0).delayText, "0");
  list.PlaceCaptured(CaptureMode::Append, KeyEvent(4, false), 30, clock.Next());
  list.PlaceCaptured(CaptureMode::Append, KeyEvent(5, true), 30, clock.Next());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list.Row(i).delayText, "30") << i;
    EXPECT_EQ(EventOf(list, i)["Delay"], "30") << i;
  }
}

TEST(MacroCapture, OnlyALaterRecordingRetimesTheFormerLastRow) {
  MacroActionList list = Lettered(2);  // delays 10 and 20
  GapSource clock{{500, 40, 700}};
  // The editor's first recording: the former last row keeps its delay.
  auto placed = list.PlaceCaptured(CaptureMode::Append, KeyEvent(9, true), 0, clock.Next());
  ASSERT_TRUE(placed);
  // The gap of 500 to this first event is asked for but written nowhere, so row 1 keeps 20 and
  // placed reports no retimed row.
  EXPECT_FALSE(placed->retimed);
  EXPECT_EQ(list.Row(1).delayText, "20");
  EXPECT_EQ(EventOf(list, 1)["Delay"], "20");
  EXPECT_EQ(EventOf(list, 2)["Delay"], "0");
  list.PlaceCaptured(CaptureMode::Append, KeyEvent(9, false), 0, clock.Next());
  // Within the same recording, the next gap, 40, goes into the row before as usual.
  EXPECT_EQ(list.Row(2).delayText, "40");
  // Another macro shown, another recording: the time from its start to the first event goes
  // into the row before it.
  list.Load({KeyA(true, R"("5")")});
  // Loading another macro does not reset HasCaptured, and with it set the next first gap, 700,
  // retimes row 0 of the new list.
  EXPECT_TRUE(list.HasCaptured());
  placed = list.PlaceCaptured(CaptureMode::Append, KeyEvent(4, false), 0, clock.Next());
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->retimed, 0u);
  EXPECT_EQ(EventOf(list, 0)["Delay"], "700");
}

TEST(MacroCapture, InsertingBeforeTheFirstRowHoldsZeroAndLeavesOtherDelays) {
  MacroActionList list = Lettered(3);
  list.Select(0);
  GapSource clock{{15, 25}};
  // With row 0 selected, InsertBefore puts Z at 0 holding the integer 0 and moves the selection to
  // 1, so A stays selected; the gap of 15 is not used.
  auto placed = list.PlaceCaptured(CaptureMode::InsertBefore, KeyEvent(4 + 25, true), 0, clock.Next());
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->row, 0u);
  EXPECT_FALSE(placed->retimed);
  EXPECT_TRUE(EventOf(list, 0)["Delay"].isInt());
  EXPECT_EQ(EventOf(list, 0)["Delay"], 0);
  EXPECT_EQ(Letters(list), "ZABC");
  EXPECT_EQ(list.Selected(), 1);
  // A, B and C still hold 10, 20 and 30 at their shifted rows.
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(list.Row(i).delayText, std::to_string(10 * i)) << i;

  // The next event goes in front of the same row, after the first one, which takes the gap.
  placed = list.PlaceCaptured(CaptureMode::InsertBefore, KeyEvent(4 + 24, true), 0, clock.Next());
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->row, 1u);
  // retimed 0 means Z, the row just before the new one, took the gap of 25.
  EXPECT_EQ(placed->retimed, 0u);
  EXPECT_EQ(Letters(list), "ZYABC");
  EXPECT_EQ(EventOf(list, 0)["Delay"], "25");
  EXPECT_EQ(list.Selected(), 2);
}

TEST(MacroCapture, InsertingAfterTheSelectionFollowsTheNewRow) {
  MacroActionList list = Lettered(3);
  list.Select(0);
  GapSource clock{{15, 25}};
  // Each InsertAfter event goes right after the row inserted before it, since the selection moves
  // onto the new row.
  list.PlaceCaptured(CaptureMode::InsertAfter, KeyEvent(4 + 25, true), 0, clock.Next());
  list.PlaceCaptured(CaptureMode::InsertAfter, KeyEvent(4 + 24, true), 0, clock.Next());
  EXPECT_EQ(Letters(list), "AZYBC");
  EXPECT_EQ(list.Selected(), 2);
  EXPECT_EQ(list.Row(0).delayText, "10");  // first recording of this editor: A keeps its delay
  // Z took the second gap, 25, and Y, the newest, holds 0.
  EXPECT_EQ(list.Row(1).delayText, "25");
  EXPECT_EQ(list.Row(2).delayText, "0");
}

TEST(MacroCapture, ReplacingChangesOnlyTheInputOfTheSelectedRow) {
  MacroActionList list;
  // The Extra field and the stored delay of 80 let the test see that Replace keeps every field but
  // the input.
  list.Load({J(R"({"Action": "up", "Button": 4, "Type": 10, "Delay": "80", "Extra": 1})")});
  // An unsaved delay typed into the field must survive the replace too.
  list.SetDelayText(0, "81");
  list.Select(0);
  GapSource clock;
  auto placed =
      list.PlaceCaptured(CaptureMode::Replace, MacroEvent{true, 0x02, macro_type::kMouseButton, 0}, 30, clock.Next());
  ASSERT_TRUE(placed);
  EXPECT_FALSE(placed->inserted);
  EXPECT_EQ(EventOf(list, 0), J(R"({"Action": "up", "Button": 2, "Type": 1, "Delay": "80", "Extra": 1})"));
  EXPECT_EQ(list.Row(0).delayText, "81");
  EXPECT_EQ(list.View(0).nameKey, "mouse_key_right");
  EXPECT_EQ(list.View(0).actionStyle, macro_style::kUp);
  // Replace asks the clock for nothing and does not count as a recording, so HasCaptured stays
  // false.
  EXPECT_EQ(clock.asked, 0);
  EXPECT_EQ(list.Size(), 1u);
  EXPECT_FALSE(list.HasCaptured());
}

TEST(MacroCapture, EventsWithoutRoomOrSelectionAreDroppedWithoutAskingTheClock) {
  struct Case {
    size_t rows;
    int selected;
    CaptureMode mode;
    // Appends and inserts stop at 2000 rows. Inserts and Replace need a selected row. Replace
    // still works on a full list, since it adds nothing.
    bool placed;
  } cases[] = {
      {1999, -1, CaptureMode::Append, true},        {2000, -1, CaptureMode::Append, false},
      {1999, 5, CaptureMode::InsertBefore, true},   {2000, 5, CaptureMode::InsertBefore, false},
      {1999, 5, CaptureMode::InsertAfter, true},    {2000, 5, CaptureMode::InsertAfter, false},
      {2000, 5, CaptureMode::Replace, true},        {3, -1, CaptureMode::InsertBefore, false},
      {3, -1, CaptureMode::InsertAfter, false},     {3, -1, CaptureMode::Replace, false},
      {0, -1, CaptureMode::Replace, false},
  };
  for (const Case& c : cases) {
    MacroActionList list;
    list.Load(std::vector<Json::Value>(c.rows, KeyA(true, R"("1")")));
    list.Select(c.selected);
    GapSource clock;
    // AcceptsCapture is expected to agree with PlaceCaptured in every case.
    EXPECT_EQ(list.AcceptsCapture(c.mode), c.placed);
    const auto placed = list.PlaceCaptured(c.mode, KeyEvent(5, true), 0, clock.Next());
    EXPECT_EQ(placed.has_value(), c.placed) << c.rows << " " << static_cast<int>(c.mode);
    const bool adds = c.placed && c.mode != CaptureMode::Replace;
    EXPECT_EQ(list.Size(), c.rows + (adds ? 1 : 0));
    // The clock is asked only when a row is added, never for a refused event or a replace.
    EXPECT_EQ(clock.asked, adds ? 1 : 0);
  }
  // Hand inserts are not limited.
  MacroActionList full;
  full.Load(std::vector<Json::Value>(kMaxCapturedRows, KeyA(true, R"("1")")));
  // Neither insert needs a selection or checks the size, so the list ends two rows past
  // kMaxCapturedRows.
  full.InsertMouseAction(0, 50);
  full.InsertPointerMove(PointerMove::Up, 5, 50);
  EXPECT_EQ(full.Size(), kMaxCapturedRows + 2);
}

TEST(MacroSave, DelaysComeFromTheFieldsAndRowsWithoutAnEventAreSkipped) {
  MacroActionList list;
  // Row 0 has an Extra array and an integer delay; the rest have string delays.
  list.Load({J(R"({"Action": "down", "Button": 4, "Type": 10, "Delay": 0, "Extra": [1]})"), KeyA(false, R"("5")"),
             KeyA(true, R"("6")"), KeyA(false, R"("7")")});
  // A row with empty event text and one that is not JSON stay in the list but are left out of the
  // save.
  ASSERT_TRUE(list.InsertRow(InsertPosition::End, MacroActionRow{"", "9"}));
  ASSERT_TRUE(list.InsertRow(InsertPosition::End, MacroActionRow{"not json", "9"}));
  ASSERT_TRUE(list.InsertRow(InsertPosition::End, MakeMacroActionRow(KeyA(true, R"("8")"))));
  list.Select(1);
  // With row 1 selected, this blank row goes to index 2 and shifts the later rows; the
  // SetDelayText calls below use the shifted indices.
  list.InsertRow(InsertPosition::AfterSelection, MacroActionRow{"", ""});  // between rows 1 and 2
  // Leading zeros, an empty field, an overflow and trailing letters are saved as 7, 0, 65535 and
  // 12.
  list.SetDelayText(0, "007");
  list.SetDelayText(1, "");
  list.SetDelayText(3, "99999");
  list.SetDelayText(4, "12ab");

  const std::vector<Json::Value> saved = list.PrepareSave();
  const std::vector<Json::Value> expected{
      J(R"({"Action": "down", "Button": 4, "Type": 10, "Delay": "7", "Extra": [1]})"), KeyA(false, R"("0")"),
      KeyA(true, R"("65535")"), KeyA(false, R"("12")"), KeyA(true, R"("8")")};
  EXPECT_EQ(saved, expected);
  // Saving also rewrites every delay field, skipped rows included: the blank row's empty delay
  // becomes 0, while the rows without a usable event keep 9.
  const std::vector<std::string> fields{"7", "0", "0", "65535", "12", "9", "9", "8"};
  for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(list.Row(i).delayText, fields[i]) << i;
  // The saved event is written back into the row, so its stored text now carries the delay 7 and
  // keeps Extra.
  EXPECT_EQ(EventOf(list, 0), saved[0]);
  // The blank row's event text stays empty after the save.
  EXPECT_EQ(list.Row(2).eventText, "");
}

}  // namespace
}  // namespace vantor
