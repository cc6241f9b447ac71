// Windows without a display: creation from a skin, "windowinit", closing with a code, modal
// loops that keep the owner from input, default keys, DPI changes, and repainting only what
// changed.

#include "ui_test_util.h"

namespace vantor::ui::test {
namespace {

// Closes the window with WParam as its code; tests post it after their real input, so a dialog
// that input failed to close still ends, returning 99.
constexpr uint32_t kAbort = WM_USER + 99;

// A window over a named skin that records its notices and its InitWindow and OnFinalMessage calls,
// and lets a test hook each notice.
class TestWindow : public WindowImplBase {
 public:
  explicit TestWindow(std::string skin) : skin_(std::move(skin)) {}
  CDuiString GetSkinFile() override { return skin_.c_str(); }
  const char* GetWindowClassName() const override { return "TestWnd"; }
  void InitWindow() override {
    ++initCalls;
    // True when InitWindow ran before any "windowinit" notice arrived.
    initBeforeWindowInit = notes.Of("windowinit").empty();
  }
  void Notify(TNotifyUI& msg) override {
    notes.Notify(msg);
    // The notice is recorded before the hook runs, so a hook that closes the window still leaves
    // it in notes.
    if (onNotify) onNotify(msg);
  }
  LResult HandleCustomMessage(uint32_t msg, WParam w, LParam l, bool& handled) override {
    (void)l;
    // Other messages are left unhandled for the base class.
    handled = false;
    if (msg == kAbort) {
      Close(static_cast<unsigned>(w));  // a test that would otherwise wait for ever ends here
      handled = true;
    }
    return 0;
  }
  void OnFinalMessage(WindowHandle) override { ++finalCalls; }
  CPaintManagerUI& PM() { return m_pm; }
  // Posts a move, press and release to the window's own queue, so nothing happens until the loop
  // runs them, unlike UiTest::Click, which handles them at once.
  void ClickAt(CControlUI* c) {
    const POINT p = UiTest::Centre(c);
    PostMessage(WM_MOUSEMOVE, 0, MakeLParam(p.x, p.y));
    PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.x, p.y));
    PostMessage(WM_LBUTTONUP, 0, MakeLParam(p.x, p.y));
  }

  NotifyRecorder notes;
  std::function<void(TNotifyUI&)> onNotify;
  int initCalls = 0;
  int finalCalls = 0;
  bool initBeforeWindowInit = false;

 private:
  std::string skin_;
};

class WindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The owner is 400 x 300 with a 40-high caption; the dialog names confirm_btn as its default
    // button, which Enter is expected to press, closing with 1.
    WriteSkinFile("owner.xml", R"(<Window size="400,300" caption="0,0,0,40">
        <VerticalLayout name="root" bkcolor="#FF121419"><Button name="owner_btn" height="40"/><Label name="status"/></VerticalLayout></Window>)");
    WriteSkinFile("dialog.xml", R"(<Window size="300,200" defaultbutton="confirm_btn">
        <HorizontalLayout><Button name="confirm_btn"/><Button name="cancel_btn"/></HorizontalLayout></Window>)");
  }
};

TEST_F(WindowTest, AWindowBuildsItsSkinAndSaysWindowInitOnceWhenFirstShown) {
  TestWindow window("owner.xml");
  ASSERT_TRUE(window.Create(kNoWindow, "owner", UI_WNDSTYLE_DIALOG, 0, 0, 0, 800, 572));
  EXPECT_EQ(window.initCalls, 1);
  EXPECT_EQ(window.GetWindowRect().Width(), 400);  // the layout's size wins
  loop.RunPending();
  EXPECT_TRUE(window.notes.Of("windowinit").empty());  // hidden windows are not painted
  window.ShowWindow();
  loop.RunPending();
  // Hiding and showing again must not send a second "windowinit".
  window.ShowWindow(false);
  window.ShowWindow();
  loop.RunPending();
  EXPECT_EQ(window.notes.Of("windowinit").size(), 1u);
  EXPECT_TRUE(window.initBeforeWindowInit);
  EXPECT_EQ(window.PM().FindControl("owner_btn")->GetPos(), (RECT{0, 0, 400, 40}));

  TestWindow broken("no_such_layout.xml");  // a window without its layout still opens, empty
  ASSERT_TRUE(broken.Create(kNoWindow, "broken", UI_WNDSTYLE_FRAME, 0, 0, 0, 200, 100));
  loop.RunPending();
  EXPECT_NE(broken.PM().GetRoot(), nullptr);
  broken.DestroyWindow();
  window.DestroyWindow();
}

enum class CloseBy { Confirm, Cancel, Escape, Enter, SystemClose };

// A case names how the dialog is closed and the code ShowModal must then return.
struct ModalCase {
  const char* name;
  CloseBy how;
  unsigned expected;
};

class ModalTest : public WindowTest, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(ModalTest, ShowModalReturnsTheCloseCodeAndTheOwnerTakesNoInputMeanwhile) {
  TestWindow owner("owner.xml");
  ASSERT_TRUE(owner.Create(kNoWindow, "owner", UI_WNDSTYLE_FRAME, 0));
  loop.RunPending();
  TestWindow dialog("dialog.xml");
  ASSERT_TRUE(dialog.Create(owner.GetHWND(), "dialog", UI_WNDSTYLE_DIALOG, 0));
  // Starts true so that a click hook that never ran cannot pass the check below.
  bool ownerInputDuring = true;
  dialog.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType != "click") return;
    ownerInputDuring = owner.PM().IsInputEnabled();
    // confirm_btn closes with 1 and any other clicked button with 0.
    dialog.Close(msg.pSender->GetName() == "confirm_btn" ? 1 : 0);
  };
  // Laid out now so the positions ClickAt reads are real before the modal loop starts.
  dialog.PM().UpdateLayout();
  owner.ClickAt(owner.PM().FindControl("owner_btn"));  // arrives while the dialog is up
  switch (GetParam().how) {
    case CloseBy::Confirm:
      dialog.ClickAt(dialog.PM().FindControl("confirm_btn"));
      break;
    case CloseBy::Cancel:
      dialog.ClickAt(dialog.PM().FindControl("cancel_btn"));
      break;
    case CloseBy::Escape:
      dialog.PostMessage(WM_KEYDOWN, VK_ESCAPE);
      break;
    case CloseBy::Enter:
      dialog.PostMessage(WM_KEYDOWN, VK_RETURN);
      break;
    case CloseBy::SystemClose:
      dialog.PostMessage(WM_SYSCOMMAND, SC_CLOSE);
      break;
  }
  dialog.PostMessage(kAbort, 99);
  const WindowHandle dialogHandle = dialog.GetHWND();
  EXPECT_EQ(dialog.ShowModal(), GetParam().expected);
  // The closed dialog is destroyed: its handle no longer maps to a window and OnFinalMessage ran
  // once.
  EXPECT_EQ(CWindowWnd::FromHandle(dialogHandle), nullptr);
  EXPECT_EQ(dialog.finalCalls, 1);
  if (GetParam().how == CloseBy::Confirm || GetParam().how == CloseBy::Cancel) {
    EXPECT_FALSE(ownerInputDuring);
  }
  EXPECT_TRUE(owner.PM().IsInputEnabled());
  // The owner click posted before ShowModal was dropped, not delayed: it arrived neither during
  // nor after the modal loop.
  EXPECT_EQ(owner.notes.Count("click", "owner_btn"), 0u);
  owner.ClickAt(owner.PM().FindControl("owner_btn"));
  loop.RunPending();
  EXPECT_EQ(owner.notes.Count("click", "owner_btn"), 1u);
  owner.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Ways, ModalTest,
                         ::testing::Values(ModalCase{"Confirm", CloseBy::Confirm, 1}, ModalCase{"Cancel", CloseBy::Cancel, 0},
                                           ModalCase{"Escape", CloseBy::Escape, 0}, ModalCase{"Enter", CloseBy::Enter, 1},
                                           ModalCase{"SystemClose", CloseBy::SystemClose, 0}),
                         [](const ::testing::TestParamInfo<ModalCase>& tc) { return std::string(tc.param.name); });

TEST_F(WindowTest, TheQuitMessageEndsAModalLoopAndIsLeftForTheOuterLoop) {
  TestWindow dialog("dialog.xml");
  ASSERT_TRUE(dialog.Create(kNoWindow, "dialog", UI_WNDSTYLE_DIALOG, 0));
  // The quit posted before ShowModal ends the modal loop with 0 without destroying the dialog, and
  // stays queued so the outer Run still returns 7.
  loop.PostQuit(7);
  dialog.PostMessage(kAbort, 99);
  EXPECT_EQ(dialog.ShowModal(), 0u);
  EXPECT_NE(CWindowWnd::FromHandle(dialog.GetHWND()), nullptr);
  EXPECT_EQ(loop.Run(), 7);
  dialog.DestroyWindow();
  EXPECT_EQ(dialog.finalCalls, 1);
}

TEST_F(WindowTest, ADpiChangeScalesTheWindowAndItsLayout) {
  TestWindow window("owner.xml");
  ASSERT_TRUE(window.Create(kNoWindow, "owner", UI_WNDSTYLE_FRAME, 0));
  loop.RunPending();
  EXPECT_FALSE(window.PM().SetDPI(200));
  // 144 is 1.5 times 96: 400 x 300 becomes 600 x 450, and the 40-high button and caption become
  // 60.
  ASSERT_TRUE(window.PM().SetDPI(144));
  loop.RunPending();
  EXPECT_EQ(window.GetWindowRect().Width(), 600);
  EXPECT_EQ(window.GetWindowRect().Height(), 450);
  EXPECT_EQ(window.PM().FindControl("owner_btn")->GetPos(), (RECT{0, 0, 600, 60}));
  EXPECT_EQ(window.PM().GetCaptionRect(), (RECT{0, 0, 0, 60}));
  // Setting every manager back to 96 returns this window to 400 wide.
  CPaintManagerUI::SetAllDPI(96);
  loop.RunPending();
  EXPECT_EQ(window.GetWindowRect().Width(), 400);
  window.DestroyWindow();
}

TEST_F(WindowTest, AnIdleWindowPaintsNothingAndAChangeRepaintsOnlyItsControl) {
  TestWindow window("owner.xml");
  ASSERT_TRUE(window.Create(kNoWindow, "owner", UI_WNDSTYLE_FRAME, 0));
  loop.RunPending();
  const uint64_t painted = window.PM().GetPaintCount();
  EXPECT_GE(painted, 1u);
  // Time advancing with nothing changed must not cause a paint.
  clock.Advance(10000);
  loop.RunPending();
  EXPECT_EQ(window.PM().GetPaintCount(), painted);
  CControlUI* status = window.PM().FindControl("status");
  status->SetText("changed");
  loop.RunPending();
  // One changed label costs exactly one paint, clipped to that label's rectangle.
  EXPECT_EQ(window.PM().GetPaintCount(), painted + 1);
  EXPECT_EQ(window.PM().GetLastPaintRect(), status->GetPos());
  window.DestroyWindow();
}

TEST_F(WindowTest, ChangesFarApartRepaintOnlyThemselves) {
  WriteSkinFile("corners.xml", R"(<Window size="400,300"><Container bkcolor="#FF121419">
      <Label name="a" float="true" pos="10,10,60,30" bkcolor="#FF303030"/>
      <Label name="b" float="true" pos="330,260,390,290" bkcolor="#FF303030"/></Container></Window>)");
  TestWindow window("corners.xml");
  ASSERT_TRUE(window.Create(kNoWindow, "corners", UI_WNDSTYLE_FRAME, 0));
  loop.RunPending();
  const uint64_t painted = window.PM().GetPaintCount();
  CControlUI* a = window.PM().FindControl("a");
  CControlUI* b = window.PM().FindControl("b");
  // Both changes land before the loop runs, so they share one paint but keep two separate parts,
  // in the order they were made.
  a->SetBkColor(0xFFFF0000);
  b->SetBkColor(0xFF00FF00);
  loop.RunPending();
  EXPECT_EQ(window.PM().GetPaintCount(), painted + 1);
  EXPECT_EQ(window.PM().GetLastPaintParts(), (std::vector<RECT>{a->GetPos(), b->GetPos()}));
  window.DestroyWindow();
}

TEST(DirtyParts, NearOrOverlappingPartsMergeFarOnesStayApartAndTooManyBecomeOne) {
  struct Case {
    const char* what;
    std::vector<RECT> added;
    std::vector<RECT> want;
  };
  // Touching edges count as near, so {0,0,50,50} and {50,0,100,50} become one; in the chain the
  // third rectangle spans the gap and all three become {0,0,140,40}; a zero-width part is dropped.
  const Case cases[] = {
      {"far apart", {{0, 0, 10, 10}, {200, 200, 210, 210}}, {{0, 0, 10, 10}, {200, 200, 210, 210}}},
      {"overlapping", {{0, 0, 50, 50}, {40, 40, 90, 90}}, {{0, 0, 90, 90}}},
      {"side by side", {{0, 0, 50, 50}, {50, 0, 100, 50}}, {{0, 0, 100, 50}}},
      {"a merge that reaches a third", {{0, 0, 40, 40}, {100, 0, 140, 40}, {30, 0, 110, 40}}, {{0, 0, 140, 40}}},
      {"inside another", {{0, 0, 100, 100}, {10, 10, 20, 20}}, {{0, 0, 100, 100}}},
      {"empty ignored", {{0, 0, 10, 10}, {50, 50, 50, 80}}, {{0, 0, 10, 10}}},
  };
  for (const Case& c : cases) {
    std::vector<RECT> parts;
    for (const RECT& r : c.added) AddDirtyPart(parts, r);
    EXPECT_EQ(parts, c.want) << c.what;
  }
  std::vector<RECT> parts;
  // kMaxDirtyParts + 1 far-apart 5 x 5 parts collapse into a single box from x 0 to kMaxDirtyParts
  // * 100 + 5.
  for (int i = 0; i <= static_cast<int>(kMaxDirtyParts); ++i) AddDirtyPart(parts, RECT{i * 100, 0, i * 100 + 5, 5});
  EXPECT_EQ(parts, (std::vector<RECT>{{0, 0, static_cast<int>(kMaxDirtyParts) * 100 + 5, 5}}));
}

}  // namespace
}  // namespace vantor::ui::test
