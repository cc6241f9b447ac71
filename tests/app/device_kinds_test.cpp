// The kinds table and the control classes made from it.

#include "app/device_kinds.h"

#include <gtest/gtest.h>

#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string>

#include "app/control_classes.h"
#include "base/folders.h"
#include "devices/device_page.h"
#include "tests/app/app_test_util.h"

namespace vantor {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(ControlClasses, EachClassIsListedOnceUnderEachOfItsNames) {
  std::set<std::string> names, tags;
  for (const ControlClass& c : ProgramControlClasses()) {
    EXPECT_TRUE(c.className || c.tag) << "a class with no name";
    if (c.className) {
      EXPECT_TRUE(names.insert(Lower(c.className)).second) << c.className << " twice";
    }
    if (c.tag) {
      EXPECT_TRUE(tags.insert(Lower(c.tag)).second) << c.tag << " twice";
    }
    std::unique_ptr<ui::CControlUI> made(c.make());
    EXPECT_NE(made, nullptr) << (c.className ? c.className : c.tag);
  }
  // The tags of the main window and the classes the factory knows, as the program names them.
  for (const char* tag : {"CircleProgress", "SelectPanel", "DeviceKeyButton", "HandImgButton", "HandImgSelectButton",
                          "RedioMacroButton", "ComboEditContainerElement", "BrevinMousePadDevice", "BrevinRU6533Device",
                          "BrevinMouseDevice", "BrevinKeyboardDevice", "DeviceProfile", "LightControl", "MagicControl",
                          "Voice6533Control", "KeySetControl", "ShootControl"}) {
    EXPECT_TRUE(tags.count(Lower(tag))) << tag;
  }
  EXPECT_EQ(tags.size(), 17u);
  EXPECT_EQ(names.size(), 23u);
  EXPECT_TRUE(names.count("cbrevinusbdevice") && names.count("cbrevinmousepaddevice") && names.count("cbrevinru6533device"));
}

class DeviceKinds : public app_test::MainWindowFixture {};

// A page is made from its kind's layout, whose root tag must make the kind's page class.
TEST_F(DeviceKinds, EachKindsPageLayoutMakesItsPage) {
  for (const DeviceKindRow& row : DeviceKindTable()) {
    SCOPED_TRACE(row.typeName);
    pugi::xml_document layout;
    ASSERT_TRUE(layout.load_file((ProgramFolder() + "skin/" + row.pageLayout).c_str()));
    EXPECT_EQ(Lower(layout.document_element().name()), Lower(row.pageTag));
    std::unique_ptr<ui::CControlUI> page(CreateTaggedControl(layout.document_element().name()));
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->GetInterface("BrevinUSBDevice"), nullptr);
    EXPECT_EQ(FindDeviceKind(row.kind), &row);
  }
  // A mouse behind its receiver is the mouse's kind; kinds without a page have no row.
  EXPECT_EQ(FindDeviceKind(DeviceKind::ReceiverMouse), FindDeviceKind(DeviceKind::Mouse));
  EXPECT_TRUE(IsBehindReceiver(*FindDeviceKind(DeviceKind::Mouse), DeviceKind::ReceiverMouse));
  EXPECT_FALSE(IsBehindReceiver(*FindDeviceKind(DeviceKind::Mouse), DeviceKind::Mouse));
  EXPECT_EQ(FindDeviceKind(DeviceKind::None), nullptr);
  EXPECT_EQ(FindDeviceKind(static_cast<DeviceKind>(4)), nullptr);
}

}  // namespace
}  // namespace vantor
