#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "transport/device_identity.h"

namespace vantor {
namespace {

// The udev rule must grant access by the very vendor ID the program binds.
TEST(Packaging, UdevRuleUsesTheMakersVendorId) {
  std::ifstream file(VANTOR_SOURCE_DIR "/packaging/70-vantor-t518.rules");
  ASSERT_TRUE(file) << "udev rule missing";
  std::stringstream text;
  text << file.rdbuf();
  char expected[64];
  std::snprintf(expected, sizeof expected, "ATTRS{idVendor}==\"%04x\"", MAKER_VENDOR_ID);
  EXPECT_NE(text.str().find(expected), std::string::npos) << expected;
}

}  // namespace
}  // namespace vantor
