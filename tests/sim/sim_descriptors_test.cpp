// The simulated devices' report descriptors parse, with our parser, into the collections that
// real gaming mice and mouse pads have.

#include "sim/sim_descriptors.h"

#include <gtest/gtest.h>

#include "transport/hid_descriptor.h"

namespace vantor {
namespace {

// Interface 0 of the mouse and the pad is a boot mouse, of the keyboard a boot keyboard.
TEST(SimDescriptors, InterfaceZeroIsABootDevice) {
  struct Case {
    const char* what;
    const std::vector<uint8_t>& descriptor;
    uint16_t usage;
    size_t input, output;
  };
  const Case cases[] = {
      {"mouse", SimBootMouseDescriptor(), 0x02, kSimMouseInputLength, 0},
      {"keyboard", SimBootKeyboardDescriptor(), 0x06, kSimBootKeyboardInputLength, kSimBootKeyboardOutputLength},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto parsed = ParseReportDescriptor(c.descriptor, &error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_FALSE(parsed->usesReportIds);
    ASSERT_EQ(parsed->collections.size(), 1u);
    const HidCollection& boot = parsed->collections[0];
    EXPECT_EQ(boot.usagePage, 0x01);
    EXPECT_EQ(boot.usage, c.usage);
    // Lengths count the absent ID byte.
    EXPECT_EQ(boot.caps.inputReportByteLength, c.input + 1);
    EXPECT_EQ(boot.caps.outputReportByteLength, c.output == 0 ? 0 : c.output + 1);
  }
}

TEST(SimDescriptors, InterfaceOneHasFourCollectionsInOrder) {
  std::string error;
  auto parsed = ParseReportDescriptor(SimCommandInterfaceDescriptor(), &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_TRUE(parsed->usesReportIds);
  ASSERT_EQ(parsed->collections.size(), 4u);

  struct Expected {
    uint16_t usagePage, usage;
    uint8_t reportId;
    size_t input, output;
  };
  const Expected expected[] = {
      {0x01, 0x06, kSimKeyboardReportId, kSimKeyboardInputLength, kSimKeyboardOutputLength},
      {0x01, 0x80, kSimSystemControlReportId, kSimSystemControlInputLength, 0},
      {0x0C, 0x01, kSimConsumerReportId, kSimConsumerInputLength, 0},
      {0xFF1C, 0x92, kSimVendorReportId, kSimVendorReportLength, kSimVendorReportLength},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const HidCollection& c = parsed->collections[i];
    EXPECT_EQ(c.usagePage, expected[i].usagePage);
    EXPECT_EQ(c.usage, expected[i].usage);
    EXPECT_EQ(c.reportIds, std::vector<uint8_t>{expected[i].reportId});
    EXPECT_EQ(c.caps.inputReportByteLength, expected[i].input);
    EXPECT_EQ(c.caps.outputReportByteLength, expected[i].output);
    EXPECT_EQ(c.caps.featureReportByteLength, 0);
  }

  // The consumer control is an array of one 16-bit usage out of 0..0x0FFF.
  const HidCollection& consumer = parsed->collections[2];
  ASSERT_EQ(consumer.fields.size(), 1u);
  const HidField& usage = consumer.fields[0];
  EXPECT_FALSE(usage.IsVariable());
  EXPECT_TRUE(usage.IsButton());
  EXPECT_EQ(usage.reportSize, 16u);
  EXPECT_EQ(usage.reportCount, 1u);
  EXPECT_EQ(usage.logicalMin, 0);
  EXPECT_EQ(usage.logicalMax, 0x0FFF);
  EXPECT_TRUE(usage.isRange);
  EXPECT_EQ(usage.usageMin, 0);
  EXPECT_EQ(usage.usageMax, 0x0FFF);
}

}  // namespace
}  // namespace vantor
