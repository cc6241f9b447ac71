/*
 * Drives the main window through the fixture's simulated devices and event loop. It covers the
 * startup state of the four selector items, how plugging and unplugging moves the selection and
 * active page, the step buttons, the power display, the no-device notice, the saved language, the
 * light switch, closing to the tray, the tray's exit over a private D-Bus, ending while a message
 * box waits and the desktop settings launchers. Message boxes are driven by an observer that runs
 * while the box is shown. Free-standing tests pin the 1024-byte work-tool block and the
 * monitor-size DPI rule.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <mutex>
#include <pugixml.hpp>

#include "devices/device_page.h"
#include "tests/app/app_test_util.h"
#include "tests/platform/private_bus.h"
#include "windows/message_box.h"

namespace vantor {
namespace {

using app_test::MainWindowFixture;

// Selector indexes of the two simulated kinds; the startup test checks that page 0 is "mouse" and
// page 2 "MousePad", so these must follow the page table's order.
constexpr int kMouseItem = 0;
constexpr int kPadItem = 2;

// Presses a button of a message box as the user would; a box without it is closed with 0.
void Press(CMsgWnd& box, const char* button) {
  // The EXPECT records a missing button, and closing the box anyway still gives the waiting
  // ShowMessageBox caller an answer.
  ui::CControlUI* control = box.GetPaintManager()->FindControl(button);
  EXPECT_NE(control, nullptr) << button;
  if (control) control->Activate();
  else box.Close(0);
}

class MainWindowTest : public MainWindowFixture {
 protected:
  CDeviceOptionUI* Item(int index) { return window->SelectorItem(index); }
  bool ItemShown(int index) { return Item(index)->IsOwnVisible(); }
  bool ItemSelected(int index) { return Item(index)->IsItemSelected(); }
  // The cast assumes the named control is a tab layout; nothing checks its interface.
  int TabOf(const char* name) { return static_cast<ui::CTabLayoutUI*>(Control(name))->GetCurSel(); }
  bool NoticeShown() { return Control("No_device_Link")->IsOwnVisible(); }
  CBrevinUSBDevice* PageOfItem(int index) { return Item(index)->GetPage(); }
};

// Each test calls Open itself, so it can set up services or settings before the window is built.
TEST_F(MainWindowTest, StartsWithFourHiddenItemsAndTheNotice) {
  Open();
  ASSERT_EQ(window->SelectorItemCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(ItemShown(i)) << i;
  EXPECT_TRUE(NoticeShown());
  EXPECT_EQ(TabOf("device_switch"), 0);
  EXPECT_EQ(TabOf("device_power_switch"), 0);
  EXPECT_EQ(window->ActivePage(), nullptr);
  // With no device shown there is nothing to step to, so the step button is hidden.
  EXPECT_FALSE(Control("device_select_next")->IsOwnVisible());
  // One page per kind, in table order, each told its item.
  ASSERT_EQ(window->Pages().size(), 4u);
  EXPECT_STREQ(window->Pages()[0]->GetTypeName().c_str(), "mouse");
  EXPECT_STREQ(window->Pages()[2]->GetTypeName().c_str(), "MousePad");
  // Each page points back to the selector item that shows it.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PageOfItem(i)->GetSelectorItem(), Item(i));
}

TEST_F(MainWindowTest, ArrivalsAndRemovalsMoveTheSelection) {
  Open();
  demo.Plug("mouse");
  // Arrival is handled in the event loop, so the test waits; the first device to arrive takes the
  // selection.
  ASSERT_TRUE(RunUntil([&] { return ItemShown(kMouseItem); }));
  EXPECT_TRUE(ItemSelected(kMouseItem));
  EXPECT_FALSE(NoticeShown());
  CBrevinUSBDevice* mouse = PageOfItem(kMouseItem);
  EXPECT_EQ(window->ActivePage(), mouse);
  EXPECT_TRUE(mouse->IsChannelOpen());
  // Selecting an item switches the device tab to the page that item binds.
  EXPECT_EQ(TabOf("device_switch"), Item(kMouseItem)->GetBindTabIndex());
  // Ready 500 ms after opening; from then on the LED frame timer runs.
  ui::CPaintManagerUI* pm = window->GetPaintManager();
  EXPECT_TRUE(pm->HasTimer(Item(kMouseItem), kTimerDeviceReady));
  // The frame timer only appears once the ready timer has fired, so this waits past that delay.
  ASSERT_TRUE(RunUntil([&] { return pm->HasTimer(Item(kMouseItem), kTimerLightFrame); }));

  EXPECT_FALSE(Control("device_select_prev")->IsOwnVisible());  // one device: nothing to step to
  demo.Plug("pad");
  ASSERT_TRUE(RunUntil([&] { return ItemShown(kPadItem); }));
  // A second arrival leaves the selection with the device already selected.
  EXPECT_TRUE(ItemSelected(kMouseItem));
  EXPECT_FALSE(ItemSelected(kPadItem));
  EXPECT_TRUE(Control("device_select_prev")->IsOwnVisible());
  // Synchronised lighting is offered on both pages only while two devices are shown; it is
  // withdrawn once the mouse leaves.
  EXPECT_TRUE(mouse->IsSyncOffered());
  EXPECT_TRUE(PageOfItem(kPadItem)->IsSyncOffered());

  demo.Unplug("mouse");
  ASSERT_TRUE(RunUntil([&] { return !ItemShown(kMouseItem); }));
  // Removing the selected device moves the selection to the device that remains.
  EXPECT_TRUE(ItemSelected(kPadItem));
  EXPECT_EQ(window->ActivePage(), PageOfItem(kPadItem));
  EXPECT_FALSE(mouse->IsChannelOpen());
  EXPECT_FALSE(PageOfItem(kPadItem)->IsSyncOffered());

  demo.Unplug("pad");
  ASSERT_TRUE(RunUntil([&] { return !ItemShown(kPadItem); }));
  EXPECT_TRUE(NoticeShown());
  EXPECT_EQ(window->ActivePage(), nullptr);

  // The same page takes the mouse again.
  demo.Plug("mouse");
  // The page object found before is reused: the pointer compared is the one taken at the first
  // arrival.
  ASSERT_TRUE(RunUntil([&] { return ItemShown(kMouseItem); }));
  EXPECT_EQ(window->ActivePage(), mouse);
  EXPECT_TRUE(mouse->IsChannelOpen());
}

TEST_F(MainWindowTest, PreviousAndNextStopAtTheEnds) {
  Open();
  demo.Plug("mouse");
  demo.Plug("pad");
  ASSERT_TRUE(RunUntil([&] { return ItemShown(kMouseItem) && ItemShown(kPadItem); }));
  ASSERT_TRUE(ItemSelected(kMouseItem));
  struct Step {
    const char* button;
    int selected;
  };
  // Prev on the first shown item stays there, and next on the last shown item stays there. From
  // the mouse, next goes straight to item 2, so the hidden item 1 is skipped.
  for (const Step& step : std::array<Step, 4>{{{"device_select_prev", kMouseItem},
                                               {"device_select_next", kPadItem},
                                               {"device_select_next", kPadItem},
                                               {"device_select_prev", kMouseItem}}}) {
    ui::TNotifyUI msg;
    msg.sType = "click";
    msg.pSender = Control(step.button);
    // A click is built by hand with the real button as sender, which is how the window receives a
    // user's click.
    window->Notify(msg);
    EXPECT_TRUE(ItemSelected(step.selected)) << step.button;
    EXPECT_EQ(window->ActivePage(), PageOfItem(step.selected)) << step.button;
  }
}

TEST_F(MainWindowTest, PowerItemShowsTheStatusRecord) {
  Open();
  CMpDevicePowerUI* power = PageOfItem(kMouseItem)->GetPowerItem();
  ASSERT_NE(power, nullptr);
  // Only the first byte is set, giving a level of 85.
  const uint8_t record[] = {85, 0, 0, 0};  // short: the rest reads as zero
  power->ShowStatus(record, sizeof record);
  ui::CPaintManagerUI* pm = window->GetPaintManager();
  EXPECT_STREQ(pm->FindSubControlByName(power, "device_power_value")->GetText().GetData(), "85%");
  auto* bar = static_cast<ui::CProgressUI*>(pm->FindSubControlByName(power, "device_Power_progress")->GetInterface("Progress"));
  ASSERT_NE(bar, nullptr);
  // For a level of 85 the bar is expected to hold 15, not 85.
  EXPECT_EQ(bar->GetValue(), 15);
  EXPECT_STREQ(pm->FindSubControlByName(power, "device_power_status")->GetBkImage().GetData(), "file='power/powered.png'");
  // With the remaining fields zero, the wireless logo stays hidden.
  EXPECT_FALSE(pm->FindSubControlByName(power, "device_wuxian_logo")->IsOwnVisible());
}

TEST_F(MainWindowTest, NoticeNamesTheFixWhenADeviceCannotBeOpened) {
  bool denied = false;
  // The window asks this callback, so flipping denied later changes the answer without reopening.
  services.inaccessibleDevices = [&] { return denied ? std::vector<std::string>{"/dev/hidraw3"} : std::vector<std::string>{}; };
  Open();
  // GetRawText gives the text id, not its translation.
  EXPECT_STREQ(Control("no_device_detail")->GetRawText().GetData(), "no_device_text");
  denied = true;
  // The notice does not re-check by itself here; this call queries the callback again.
  window->RefreshNoDeviceNotice();
  EXPECT_STREQ(Control("no_device_detail")->GetRawText().GetData(), "no_device_permission_text");
}

TEST_F(MainWindowTest, SavedLanguageIsAppliedAtStart) {
  ASSERT_TRUE(services.settings.CreateKey(ApplicationSettingsKey()));
  // Written before Open, because the language is read while the window starts.
  ASSERT_TRUE(services.settings.SetDword(ApplicationSettingsKey(), "LANGUAGE", 1033));  // English, entry 1
  Open();
  EXPECT_EQ(window->Language().CurrentIndex(), 1);
  EXPECT_STREQ(ui::CResourceManager::GetInstance()->GetLanguage(), "en");
  pugi::xml_document english;
  // The expected name is taken from the skin's English file itself, so the test follows that file.
  ASSERT_TRUE(english.load_file((ProgramFolder() + "skin/lan_en.xml").c_str()));
  const char* mouseName = english.document_element().find_child_by_attribute("id", "mouse").attribute("value").value();
  EXPECT_STREQ(ui::CResourceManager::GetInstance()->GetText("mouse").GetData(), mouseName);
}

TEST_F(MainWindowTest, LightSwitchBroadcastsAndStopsStreaming) {
  Open();
  CBrevinUSBDevice* mouse = PageOfItem(kMouseItem);
  // Toggling from the startup state turns the lights off and withdraws streaming permission from
  // the pages.
  window->ToggleLightSwitch();
  EXPECT_EQ(window->LightStatus(), 0);
  EXPECT_FALSE(mouse->IsStreamingAllowed());
  EXPECT_STREQ(Control("control_light_status")->GetRawText().GetData(), "light_status_off");
  // Another program may set it only with wParam 1.
  window->SendMessage(RegisteredMessages().lightStatusSet, 0, 1);
  EXPECT_EQ(window->LightStatus(), 0);
  // With wParam 1 the status follows and streaming is allowed again.
  window->SendMessage(RegisteredMessages().lightStatusSet, 1, 1);
  EXPECT_EQ(window->LightStatus(), 1);
  EXPECT_TRUE(mouse->IsStreamingAllowed());
}

TEST_F(MainWindowTest, CloseButtonOnlyHides) {
  Open();
  ui::TNotifyUI msg;
  msg.sType = "click";
  msg.pSender = Control("closebtn");
  window->Notify(msg);
  EXPECT_FALSE(window->IsWindowVisible());
  // The window is hidden, not destroyed: its handle remains.
  EXPECT_NE(window->GetHWND(), kNoWindow);
  // Each tray click toggles visibility.
  window->OnTrayClick();
  EXPECT_TRUE(window->IsWindowVisible());
  window->OnTrayClick();
  EXPECT_FALSE(window->IsWindowVisible());
}

TEST_F(MainWindowTest, TrayItemIsExportedAndItsExitEndsTheProgram) {
  bus_test::PrivateBus bus;
  // The tray needs a session bus; without dbus-daemon the test cannot build one.
  if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
  bus_test::FakeWatcher host(bus.Address());
  services.createTray = true;
  services.trayBusAddress = bus.Address();
  Open();
  ASSERT_NE(window->Tray(), nullptr);
  // The tray registers with the fake watcher under its own service name.
  EXPECT_EQ(host.Registered(), window->Tray()->ServiceName());
  auto* exit = new ui::MenuCmd;
  // "exit" is the menu command that ends the program: the loop returns 0 and the window handle is
  // gone.
  exit->szName = "exit";
  window->PostMessage(ui::WM_MENU_CLICK, reinterpret_cast<WParam>(exit));
  EXPECT_EQ(loop.Run(), 0);
  EXPECT_EQ(window->GetHWND(), kNoWindow);
}

// Asked to end (a signal) while a message box waits: the box is answered with cancel, the code
// that asked goes on with the window still there, then the window closes as "exit" closes it. A
// second request meanwhile changes nothing.
TEST_F(MainWindowTest, EndingCancelsAWaitingMessageBoxFirst) {
  Open();
  demo.Plug("mouse");
  ASSERT_TRUE(RunUntil([&] { return ItemShown(kMouseItem); }));
  CBrevinUSBDevice* mouse = PageOfItem(kMouseItem);
  // The observer runs while the box is shown and posts two end requests; the test comment requires
  // the second to change nothing.
  SetMessageBoxObserver([&](CMsgWnd&) {
    window->PostMessage(WM_ENDSESSION, 1);
    window->PostMessage(WM_ENDSESSION, 1);
  });
  const unsigned answer = ShowMessageBox(window->GetHWND(), "", "message_text_22", 96, true, kMessageBoxConfirmCancel);
  SetMessageBoxObserver(nullptr);
  // Cancel answers 0, as in the message box cases below.
  EXPECT_EQ(answer, 0u);
  EXPECT_NE(window->GetHWND(), kNoWindow);
  // The window and the device channel are still open when the box returns; the closing only
  // happens once the loop runs again.
  EXPECT_TRUE(mouse->IsChannelOpen());
  EXPECT_EQ(loop.Run(), 0);
  EXPECT_EQ(window->GetHWND(), kNoWindow);
  // No message box window is left behind.
  EXPECT_EQ(ui::CWindowWnd::FindWindow("MsgWnd", nullptr), nullptr);
}

TEST_F(MainWindowTest, DefaultButtonAsksBeforeResetting) {
  Open();
  demo.Plug("mouse");
  ASSERT_TRUE(RunUntil([&] { return ItemShown(kMouseItem); }));
  std::string asked;
  SetMessageBoxObserver([&](CMsgWnd& box) {
    asked = box.GetMessageText().GetData();
    // Cancelling means the reset is not carried out.
    Press(box, "cancel_btn");
  });
  // A stand-alone button with the right name is enough, because the window acts on the sender's
  // name.
  ui::CButtonUI button;
  button.SetName("default_btn");
  ui::TNotifyUI msg;
  msg.sType = "click";
  msg.pSender = &button;
  window->Notify(msg);
  SetMessageBoxObserver(nullptr);
  EXPECT_EQ(asked, "message_text_22");
  EXPECT_TRUE(window->IsWindowEnabled());  // the box gave the window back
}

TEST_F(MainWindowTest, ControlPanelButtonsOpenTheDesktopsSettings) {
  // Stub tools in the temporary home, made executable so a PATH lookup finds them.
  const auto bin = home.Root() / "bin";
  std::filesystem::create_directories(bin);
  for (const char* tool : {"xfce4-mouse-settings", "xfce4-keyboard-settings"}) {
    std::ofstream(bin / tool) << "#!/bin/sh\n";
    std::filesystem::permissions(bin / tool, std::filesystem::perms::owner_all);
  }
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // PATH holds only the stub folder, so only these tools can be found; it is restored after the
  // clicks.
  setenv("PATH", bin.c_str(), 1);
  std::mutex mutex;
  std::vector<std::vector<std::string>> started;
  // Launches are recorded instead of run. They happen on a worker thread, hence the mutex.
  services.runProgram = [&](const std::vector<std::string>& argv) {
    std::lock_guard lock(mutex);
    started.push_back(argv);
  };
  Open();
  // Three buttons but two launches: windowdeviceset_1 starts the mouse tool, windowdeviceset_0 the
  // keyboard tool and windowdeviceset_2 nothing with these stubs.
  for (const char* name : {"windowdeviceset_1", "windowdeviceset_0", "windowdeviceset_2"}) {
    ui::CButtonUI button;
    button.SetName(name);
    ui::TNotifyUI msg;
    msg.sType = "click";
    msg.pSender = &button;
    window->Notify(msg);
    window->StopWorkers();  // waits for the launching thread
  }
  setenv("PATH", oldPath.c_str(), 1);
  // Every launch goes through setsid --fork.
  const std::vector<std::vector<std::string>> expected{{"setsid", "--fork", "xfce4-mouse-settings"},
                                                       {"setsid", "--fork", "xfce4-keyboard-settings"}};
  EXPECT_EQ(started, expected);
}

class MessageBoxTest : public MainWindowFixture {};

TEST_F(MessageBoxTest, ButtonsAndResults) {
  Open();
  struct Case {
    int buttons;
    const char* press;
    bool cancelShown;
    unsigned result;
  };
  // Confirm answers 1, while cancel and the close button both answer 0. Cancel is visible only
  // with the confirm-cancel set.
  for (const Case& c : {Case{kMessageBoxConfirmOnly, "confirm_btn", false, 1}, Case{kMessageBoxConfirmCancel, "cancel_btn", true, 0},
                        Case{kMessageBoxConfirmCancel, "closebtn", true, 0}, Case{kMessageBoxConfirmCancel, "confirm_btn", true, 1}}) {
    // Starts opposite to the expectation, so a box the observer never saw fails the check.
    bool cancelShown = !c.cancelShown;
    std::string title;
    SetMessageBoxObserver([&](CMsgWnd& box) {
      ui::CPaintManagerUI* pm = box.GetPaintManager();
      ui::CControlUI* cancel = pm->FindControl("cancel_btn");
      ui::CControlUI* label = pm->FindControl("MessageTitle");
      cancelShown = cancel && cancel->IsOwnVisible();
      if (label) title = label->GetText().GetData();
      Press(box, c.press);
    });
    EXPECT_EQ(ShowMessageBox(window->GetHWND(), "", "message_text_5", 96, true, c.buttons), c.result) << c.press;
    EXPECT_EQ(cancelShown, c.cancelShown) << c.buttons;
    EXPECT_FALSE(title.empty());  // an empty title keeps the layout's
  }
  SetMessageBoxObserver(nullptr);
}

TEST_F(MessageBoxTest, AnUnlistedDpiMeansNinetySixForEveryWindow) {
  Open();
  // Every window is set to 144 first, so the 96 checked afterwards must come from the box's
  // unlisted 100.
  ui::CPaintManagerUI::SetAllDPI(144);
  SetMessageBoxObserver([](CMsgWnd& box) { box.Close(0); });
  ShowMessageBox(window->GetHWND(), "", "message_text_5", 100, true, kMessageBoxConfirmOnly);
  SetMessageBoxObserver(nullptr);
  EXPECT_EQ(window->GetPaintManager()->GetDPI(), 96);
}

TEST(MainWindowTables, WorkToolBlockDescribesTheOptionTable) {
  const std::array<uint8_t, 1024> block = BuildWorkToolBlock();
  // Reads word i as four bytes, low byte first.
  auto word = [&](size_t i) {
    return static_cast<uint32_t>(block[4 * i] | block[4 * i + 1] << 8 | block[4 * i + 2] << 16 | block[4 * i + 3] << 24);
  };
  EXPECT_EQ(word(0), 2u);
  EXPECT_EQ(word(1), 3u);
  EXPECT_EQ(word(3), 2u);
  EXPECT_EQ(word(4), 4u);
  // Rows are six words apart: the mouse row starts at word 5 and the pad row at word 11.
  EXPECT_EQ(word(5), MAKER_VENDOR_ID);  // mouse row
  EXPECT_EQ(word(6), 0x2210u);
  EXPECT_EQ(word(7), 2u);
  EXPECT_EQ(word(11), MAKER_VENDOR_ID);  // mouse-pad row
  EXPECT_EQ(word(13), 3u);
  // From word 17 on the block is zero.
  EXPECT_EQ(word(17), 0u);  // past the table
}

// Every byte the service tool receives: its header, then vendor, product and kind of the four
// kinds in their fixed order, the rest zero.
TEST(MainWindowTables, WorkToolBlockIsFixedToTheByte) {
  // Zero-initialised, so every word after head stays zero.
  std::array<uint32_t, 256> words{};
  const uint32_t head[] = {2, 3, 0, 2, 4, MAKER_VENDOR_ID, 0x2210, 2, 0, 0, 1, MAKER_VENDOR_ID, 0x1004, 3, 0, 0, 7};
  std::copy(std::begin(head), std::end(head), words.begin());
  std::array<uint8_t, 1024> expected{};
  for (size_t i = 0; i < words.size(); ++i) {
    // Each word is split low byte first, matching the reader above; for example 0x2210 at word 6
    // becomes byte 24 = 0x10 and byte 25 = 0x22.
    for (size_t b = 0; b < 4; ++b) expected[4 * i + b] = static_cast<uint8_t>(words[i] >> (8 * b));
  }
  EXPECT_EQ(BuildWorkToolBlock(), expected);
}

TEST(MainWindowTables, DisplayDpiNeedsAMonitorLargerThan1500By960) {
  struct Case {
    int width, height, dpi;
  };
  // Both sides must be strictly larger: 1500x1000 fails on width, 1501x960 fails on height, and
  // 1920x1080 gets 144.
  for (const Case& c : {Case{1920, 1080, 144}, Case{1500, 1000, 96}, Case{1501, 960, 96}, Case{2560, 1440, 144}}) {
    EXPECT_EQ(DisplayDpiForMonitor(c.width, c.height), c.dpi) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace vantor
