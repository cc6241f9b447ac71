// Input and notifications on a headless tree: pointer capture and clicks, option groups, slider
// dragging, edit focus and typing, Tab order, combo drop-downs, list selection, menus, timers.

#include <thread>

#include "ui_test_util.h"

namespace vantor::ui::test {
namespace {

using InputTest = UiTest;

// A press that leaves the button is not a click, and neither is a click on a disabled button. A
// click or Space on the focused button is.
TEST_F(InputTest, AButtonClicksOnlyWhenPressedAndReleasedOverIt) {
  Build(R"(<HorizontalLayout>
      <Button name="b" width="100"/><Control name="gap"/><Button name="off" width="100" enabled="false"/>
    </HorizontalLayout>)",
        400, 50);
  auto* b = Find<CButtonUI>("b");
  MouseMove(Centre(b));
  EXPECT_TRUE(b->IsHot());
  Press(Centre(b));
  EXPECT_TRUE(b->IsPushed());
  MouseMove(POINT{200, 25});  // captured: the button still hears the pointer
  // While the pointer is away, the captured button stops looking pushed.
  EXPECT_FALSE(b->IsPushed());
  // With the capture held by b, the plain control under the pointer does not take the focus.
  EXPECT_FALSE(Find<CControlUI>("gap")->IsFocused());
  Release(POINT{200, 25});
  EXPECT_EQ(notes.Count("click", "b"), 0u);
  // Releasing away from the button ends the capture, and the button is no longer hot.
  EXPECT_FALSE(b->IsHot());

  Click(b);
  EXPECT_EQ(notes.Count("click", "b"), 1u);
  Key(VK_SPACE);  // the clicked button holds the focus
  EXPECT_EQ(notes.Count("click", "b"), 2u);
  Click(pm->FindControl("off"));
  EXPECT_EQ(notes.Count("click", "off"), 0u);
  // Clicking the disabled button leaves no control focused, b included.
  EXPECT_EQ(pm->GetFocus(), nullptr);
}

// o0 to o2 share group g and each one turns the pages tab to its bindtabindex. "check" has no
// group, so each click toggles it.
TEST_F(InputTest, OptionsOfAGroupExcludeEachOtherAndBoundOptionsTurnTabPages) {
  Build(R"(<VerticalLayout>
      <HorizontalLayout height="30">
        <Option name="o0" group="g" selected="true" bindtablayoutname="pages" bindtabindex="0"/>
        <Option name="o1" group="g" bindtablayoutname="pages" bindtabindex="1"/>
        <Option name="o2" group="g" bindtablayoutname="pages" bindtabindex="2"/>
        <Option name="check"/>
      </HorizontalLayout>
      <TabLayout name="pages"><Control name="p0"/><Control name="p1"/><Control name="p2"/></TabLayout>
    </VerticalLayout>)",
        400, 200);
  auto* o0 = Find<COptionUI>("o0");
  auto* o1 = Find<COptionUI>("o1");
  auto* check = Find<COptionUI>("check");
  Click(o1);
  EXPECT_TRUE(o1->IsSelected());
  EXPECT_FALSE(o0->IsSelected());
  EXPECT_EQ(Find<CTabLayoutUI>("pages")->GetCurSel(), 1);
  ASSERT_EQ(notes.Of("selectchanged").size(), 1u);  // only the chosen option reports
  EXPECT_EQ(notes.Of("selectchanged")[0].sender, "o1");
  EXPECT_EQ(notes.Count("click", "o1"), 1u);
  Click(o1);  // a selected radio option stays selected
  EXPECT_TRUE(o1->IsSelected());
  EXPECT_EQ(notes.Of("selectchanged").size(), 1u);

  o0->Selected(true, false);  // set by the program: nothing is sent, the page follows
  EXPECT_FALSE(o1->IsSelected());
  EXPECT_EQ(Find<CTabLayoutUI>("pages")->GetCurSel(), 0);
  EXPECT_EQ(notes.Of("selectchanged").size(), 1u);

  Click(check);
  Click(check);
  EXPECT_FALSE(check->IsSelected());
  // The two clicks on "check" add two more selectchanged notes. Their wParam carries the new
  // state: 1, then 0.
  ASSERT_EQ(notes.Of("selectchanged").size(), 3u);
  EXPECT_EQ(notes.Of("selectchanged")[1].wParam, 1u);
  EXPECT_EQ(notes.Of("selectchanged")[2].wParam, 0u);
}

TEST_F(InputTest, DraggingASliderReportsMovesAndTheValueOnRelease) {
  // A 214-pixel-wide slider with a 14-pixel thumb. The rest of its width is the track.
  Build(R"(<VerticalLayout><Slider name="s" height="20" width="214" min="0" max="100" thumbsize="14,14"/></VerticalLayout>)", 400, 100);
  auto* s = Find<CSliderUI>("s");
  s->SetValue(0);
  EXPECT_TRUE(notes.got.empty());
  // The thumb travels 200 pixels for 100 steps.
  const POINT thumb = Centre(s);
  // left+7 is the thumb's centre. The thumb sits at the left end because the value is 0.
  const POINT start{s->GetThumbRect().left + 7, thumb.y};
  Press(start);
  MouseMove(POINT{start.x + 50, thumb.y});
  // Moving 50 pixels at 2 pixels per step gives 25.
  EXPECT_EQ(s->GetValue(), 25);
  MouseMove(POINT{start.x + 100, thumb.y + 40});  // off the control: the drag goes on
  EXPECT_EQ(s->GetValue(), 50);
  // The pointer goes 1000 pixels past the start; the value stops at max, 100.
  MouseMove(POINT{start.x + 1000, thumb.y});
  EXPECT_EQ(s->GetValue(), 100);
  // One movevaluechanged per move during the drag (three moves); valuechanged waits for the
  // release.
  EXPECT_EQ(notes.Of("movevaluechanged").size(), 3u);
  EXPECT_TRUE(notes.Of("valuechanged").empty());
  Release(POINT{start.x + 1000, thumb.y});
  EXPECT_EQ(notes.Of("valuechanged").size(), 1u);

  Click(POINT{s->GetPos().left + 7 + 60, thumb.y});  // a click on the track jumps there
  // The point is 60 pixels right of the track start: 60 / 2 = 30.
  EXPECT_EQ(s->GetValue(), 30);
  EXPECT_EQ(notes.Of("valuechanged").size(), 2u);
  Click(POINT{(s->GetThumbRect().left + s->GetThumbRect().right) / 2, thumb.y});  // on the thumb: nothing moves
  EXPECT_EQ(notes.Of("valuechanged").size(), 2u);
  // An arrow key moves one step and reports valuechanged at once.
  Key(VK_RIGHT);
  EXPECT_EQ(s->GetValue(), 31);
  EXPECT_EQ(notes.Of("valuechanged").size(), 3u);

  // A disabled slider ignores clicks on its track.
  s->SetEnabled(false);
  Click(POINT{s->GetPos().left + 10, thumb.y});
  EXPECT_EQ(s->GetValue(), 31);
}

// maxchar counts characters, not bytes. Pasting into a numberonly edit is filtered like typing,
// and SetText from the program sends no textchanged.
TEST_F(InputTest, AnEditTakesFocusAndTypingWithinItsLimits) {
  Build(R"(<VerticalLayout>
      <Edit name="e" height="30" maxchar="6"/>
      <Edit name="digits" height="30" numberonly="true"/>
      <Label name="elsewhere" height="30"/>
    </VerticalLayout>)",
        300, 200);
  auto* e = Find<CEditUI>("e");
  Click(e);
  EXPECT_TRUE(e->IsFocused());
  EXPECT_EQ(notes.Count("setfocus", "e"), 1u);
  Type("ab");
  Type("ก");  // Thai, three bytes: one character
  Type("中文xyz");
  EXPECT_STREQ(e->GetText(), "abก中文x");  // six characters at most
  // Six notes: two for "ab", one for the Thai letter and three for the first three characters of
  // the last string. "yz" is refused without a note.
  EXPECT_EQ(notes.Count("textchanged", "e"), 6u);
  Key(VK_BACK);
  EXPECT_STREQ(e->GetText(), "abก中文");
  Key(VK_HOME);
  // Home, then two Shift+Right, selects "ab".
  Key(VK_RIGHT, MK_SHIFT);
  Key(VK_RIGHT, MK_SHIFT);
  Type("Z");  // replaces the selection
  EXPECT_STREQ(e->GetText(), "Zก中文");
  Key(VK_RETURN);
  EXPECT_EQ(notes.Count("return", "e"), 1u);
  // Ctrl+A and Ctrl+C put the whole text "Zก中文" on the clipboard; "digits" pastes it later.
  Key('A', MK_CONTROL);
  Key('C', MK_CONTROL);
  Click(pm->FindControl("elsewhere"));
  EXPECT_FALSE(e->IsFocused());
  EXPECT_EQ(notes.Count("killfocus", "e"), 1u);

  auto* digits = Find<CEditUI>("digits");
  Click(digits);
  Type("1a2-3");
  Key('V', MK_CONTROL);  // pasting goes through the same filter
  // "1a2-3" keeps only its digits, and the pasted "Zก中文" has none, so "123" is all that is left.
  EXPECT_STREQ(digits->GetText(), "123");
  const size_t changes = notes.Count("textchanged", "digits");
  digits->SetText("42");
  EXPECT_EQ(notes.Count("textchanged", "digits"), changes);
}

// The label cannot take the focus and the hidden edit is skipped. Tab wraps from the last edit
// back to the first, and Shift+Tab goes the other way.
TEST_F(InputTest, TabMovesTheFocusThroughTheControlsThatTakeIt) {
  Build(R"(<VerticalLayout>
      <Edit name="first" height="30"/>
      <Label name="skip" height="30"/>
      <Button name="second" height="30"/>
      <Edit name="hidden" height="30" visible="false"/>
      <Edit name="third" height="30"/>
    </VerticalLayout>)");
  Click(pm->FindControl("first"));
  Key(VK_TAB);
  EXPECT_EQ(pm->GetFocus(), pm->FindControl("second"));
  Key(VK_TAB);
  EXPECT_EQ(pm->GetFocus(), pm->FindControl("third"));
  Key(VK_TAB);
  EXPECT_EQ(pm->GetFocus(), pm->FindControl("first"));
  Key(VK_TAB, MK_SHIFT);
  EXPECT_EQ(pm->GetFocus(), pm->FindControl("third"));
}

TEST_F(InputTest, AComboOpensItsRowsOverTheWindowAndAChoiceClosesIt) {
  Build(R"(<VerticalLayout>
      <Combo name="c" height="30" width="200" itemheight="30">
        <ListLabelElement name="i0" text="zero"/>
        <ListLabelElement name="i1" text="one" visible="false"/>
        <ListLabelElement name="i2" text="two"/>
        <ListLabelElement name="i3" text="three"/>
      </Combo>
      <Button name="below" height="200"/>
    </VerticalLayout>)",
        400, 400);
  auto* c = Find<CComboUI>("c");
  // Chosen by the program with no notes.
  c->SelectItem(0, false, false);
  EXPECT_STREQ(c->GetText(), "zero");
  Click(c);
  ASSERT_TRUE(c->IsDropped());
  // The open drop-down is an overlay of the paint manager, not a separate window.
  ASSERT_TRUE(pm->HasOverlay());
  // The hidden row takes no place: "two" is the second row of the drop-down.
  CControlUI* two = pm->FindControl("i2");
  // itemheight is 30, and the hidden i1 is skipped, so i2 lies 30 pixels below i0.
  EXPECT_EQ(two->GetPos().top - pm->FindControl("i0")->GetPos().top, 30);
  // A point inside the drop-down finds its row, not the button beneath it.
  EXPECT_EQ(pm->FindControl(Centre(two)), two);
  Click(two);
  EXPECT_FALSE(c->IsDropped());
  EXPECT_EQ(c->GetCurSel(), 2);
  ASSERT_EQ(notes.Of("itemselect").size(), 1u);
  EXPECT_EQ(notes.Of("itemselect")[0].sender, "c");
  EXPECT_EQ(notes.Of("itemselect")[0].wParam, 2u);
  EXPECT_EQ(notes.Of("itemselect")[0].lParam, 0);
  // The click on the row is used by the overlay and does not reach "below".
  EXPECT_EQ(notes.Count("click", "below"), 0u);

  Click(c);
  // The overlay takes this click and closes, so "below" gets nothing.
  Click(POINT{380, 380});  // outside: closes, chooses nothing, reaches nothing beneath
  EXPECT_FALSE(c->IsDropped());
  EXPECT_EQ(notes.Of("itemselect").size(), 1u);

  Click(c);
  // The current choice is 2; Down moves it to 3, and Return chooses it and closes the drop-down.
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_FALSE(c->IsDropped());
  EXPECT_EQ(c->GetCurSel(), 3);

  // Removing the chosen row chooses the one that takes its place and says so.
  c->RemoveAt(3);
  // After the removal there are three rows, and the new row 2 is chosen.
  EXPECT_EQ(c->GetCurSel(), 2);
  EXPECT_EQ(notes.Of("itemselect").back().wParam, 2u);
  EXPECT_EQ(c->GetCount(), 3);
}

TEST_F(InputTest, ListRowsSelectWithCtrlAddingAndRemovingAndActivateOnDoubleClick) {
  Build(R"(<VerticalLayout><List name="l" multiselect="true" itemheight="30">
      <ListLabelElement name="r0" text="a"/><ListLabelElement name="r1" text="b"/><ListLabelElement name="r2" text="c"/>
    </List></VerticalLayout>)",
        200, 300);
  auto* list = Find<CListUI>("l");
  Click(pm->FindControl("r0"));
  // Ctrl+click adds r2 to the selection; the current choice is the last row clicked.
  Click(pm->FindControl("r2"), MK_CONTROL);
  EXPECT_EQ(list->GetSelectItems(), (std::vector<int>{0, 2}));
  EXPECT_EQ(list->GetCurSel(), 2);
  // Ctrl+click on a row that is already selected takes it out again.
  Click(pm->FindControl("r2"), MK_CONTROL);
  EXPECT_EQ(list->GetSelectItems(), (std::vector<int>{0}));
  // A plain click replaces the whole selection with the one row.
  Click(pm->FindControl("r1"));
  EXPECT_EQ(list->GetSelectItems(), (std::vector<int>{1}));
  EXPECT_EQ(notes.Count("itemclick", "r1"), 1u);
  EXPECT_EQ(notes.Of("itemselect").back().wParam, 1u);
  // Down moves the current choice from 1 to 2.
  Key(VK_DOWN);
  EXPECT_EQ(list->GetCurSel(), 2);
  DoubleClick(Centre(pm->FindControl("r0")));
  EXPECT_EQ(notes.Count("itemactivate", "r0"), 1u);

  // Rows after a removed one keep their selection under their new index.
  list->SelectItem(2, false, false);
  list->RemoveAt(0);
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_TRUE(static_cast<IListItemUI*>(list->GetItemAt(1)->GetInterface("ListItem"))->IsSelected());
}

TEST_F(InputTest, AMenuItemComesBackToItsWindowByName) {
  Build(R"(<VerticalLayout><Button name="b"/></VerticalLayout>)", 600, 400);
  WriteSkinFile("menu.xml", R"(<Menu width="180" itemheight="30">
      <MenuElement name="about_menu" text="About" userdata="u1"/>
      <MenuSeparator/>
      <MenuElement name="exit" text="Exit" checked="true"/>
    </Menu>)");
  std::vector<MenuCmd> chosen;
  // The target owns each MenuCmd it receives and frees it through unique_ptr. It is removed at the
  // end because the lambda refers to the local chosen.
  const WindowHandle target = loop.AddTarget([&](uint32_t msg, WParam w, LParam, bool&) -> LResult {
    if (msg == WM_MENU_CLICK) {
      std::unique_ptr<MenuCmd> cmd(reinterpret_cast<MenuCmd*>(w));
      chosen.push_back(*cmd);
    }
    return 0;
  });
  // The menu's right-bottom corner is placed at the point, which is why right is 590 and bottom
  // 390.
  CMenuWnd* menu = CMenuWnd::CreateMenu(pm.get(), "menu.xml", POINT{590, 390},
                                        eMenuAlignment_Right | eMenuAlignment_Bottom, target);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetPos().right, 590);  // its right-bottom corner at the point
  EXPECT_EQ(menu->GetPos().bottom, 390);
  Click(Centre(menu->FindItem("exit")));
  // Choosing an item closes the menu overlay at once. The command only reaches the target when the
  // loop runs.
  EXPECT_FALSE(pm->HasOverlay());
  loop.RunPending();
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].szName, "exit");
  EXPECT_TRUE(chosen[0].bChecked);
  // The click that chose "exit" does not reach the button beneath the menu.
  EXPECT_EQ(notes.Count("click", "b"), 0u);

  menu = CMenuWnd::CreateMenu(pm.get(), "menu.xml", POINT{10, 10}, eMenuAlignment_Left | eMenuAlignment_Top, target);
  ASSERT_NE(menu, nullptr);
  // Down highlights the first item, which is about_menu, and Return chooses it.
  Key(VK_DOWN);
  Key(VK_RETURN);
  loop.RunPending();
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[1].szName, "about_menu");
  EXPECT_EQ(chosen[1].szUserData, "u1");

  CMenuWnd::CreateMenu(pm.get(), "menu.xml", POINT{10, 10}, eMenuAlignment_Left | eMenuAlignment_Top, target);
  // Escape closes the menu without sending a command.
  Key(VK_ESCAPE);
  CMenuWnd::CreateMenu(pm.get(), "menu.xml", POINT{10, 10}, eMenuAlignment_Left | eMenuAlignment_Top, target);
  CMenuWnd::CreateMenu(pm.get(), "menu.xml", POINT{10, 10}, eMenuAlignment_Left | eMenuAlignment_Top, target);
  EXPECT_EQ(pm->GetTopOverlay(), CMenuWnd::GetMenu(pm.get())->GetRoot());  // replaced, not stacked
  // A click outside closes the menu without a choice, so chosen stays at two.
  Click(POINT{500, 300});
  EXPECT_FALSE(pm->HasOverlay());
  loop.RunPending();
  EXPECT_EQ(chosen.size(), 2u);
  // Markup that does not parse as a menu gives no menu at all.
  EXPECT_EQ(CMenuWnd::CreateMenu(pm.get(), "<Menu><Nonsense/>", POINT{}, 0, target), nullptr);
  loop.RemoveTarget(target);
}

TEST_F(InputTest, ControlTimersRunOnTheMessageLoopUntilKilledOrTheControlGoes) {
  Build(R"(<VerticalLayout><Control name="a"/><Control name="b"/></VerticalLayout>)");
  CControlUI* a = pm->FindControl("a");
  CControlUI* b = pm->FindControl("b");
  // "a" fires every 500 ms and "b" every 100 ms. Each note's wParam is the timer id.
  ASSERT_TRUE(pm->SetTimer(a, 1001, 500));
  ASSERT_TRUE(pm->SetTimer(b, 7, 100));
  auto run = [&](int steps) {
    for (int i = 0; i < steps; ++i) {
      clock.Advance(100);
      loop.RunPending();
    }
  };
  // After 400 ms, "b" has fired four times and "a" not yet.
  run(4);
  EXPECT_EQ(notes.Count("timer", "a"), 0u);
  EXPECT_EQ(notes.Count("timer", "b"), 4u);
  run(1);
  ASSERT_EQ(notes.Count("timer", "a"), 1u);
  // At 500 ms both fire, so the last two notes carry ids 1001 and 7, summing to 1008 whatever
  // their order.
  EXPECT_EQ(notes.Of("timer").back().wParam + notes.Of("timer")[notes.Of("timer").size() - 2].wParam, 1008u);
  EXPECT_TRUE(pm->KillTimer(a, 1001));
  EXPECT_FALSE(pm->HasTimer(a, 1001));
  // Removing "b" from the tree stops its timer, so its count stays at 5.
  static_cast<CContainerUI*>(pm->GetRoot())->Remove(b);
  run(10);
  EXPECT_EQ(notes.Count("timer", "a"), 1u);
  EXPECT_EQ(notes.Count("timer", "b"), 5u);
}

TEST_F(InputTest, AWorkerThreadMayArmAControlTimerThatFiresOnTheUiThread) {
  Build(R"(<VerticalLayout><Control name="item"/></VerticalLayout>)");
  CControlUI* item = pm->FindControl("item");
  // join returns before the clock moves, so the timer is armed by the time RunPending runs on this
  // thread.
  std::thread worker([&] { EXPECT_TRUE(pm->SetTimer(item, 1002, 500)); });
  worker.join();
  clock.Advance(500);
  loop.RunPending();
  EXPECT_EQ(notes.Count("timer", "item"), 1u);
}

}  // namespace
}  // namespace vantor::ui::test
