// The mouse pad model driven by raw 64-byte requests: its two addressings of the settings blocks,
// the 15-LED stream and the commands it shares with the mouse.

#include "sim/sim_pad.h"

#include <gtest/gtest.h>

#include "sim_test_util.h"

namespace vantor {
namespace {

using simtest::Data;
using simtest::Request;

// Same setup as the mouse fixture, with a fresh SimMousePad plugged as "pad0".
class SimPadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(backend_.Plug(pad_, "pad0"), "sim:/pad0");
    connection_ = backend_.Open(simtest::CommandPath("sim:/pad0", SimMousePad::kProductId),
                                simtest::ReadWrite());
    ASSERT_NE(connection_, nullptr);
  }

  // Every answer must echo the command in byte 3 and carry a valid checksum, refusals included.
  Report Ask(uint8_t command, uint8_t length = 0, uint16_t offset = 0,
             std::span<const uint8_t> data = {}) {
    auto response = simtest::Exchange(*connection_, Request(command, length, offset, data));
    EXPECT_TRUE(response.has_value());
    Report r = response.value_or(Report{});
    EXPECT_EQ(r[3], command);
    EXPECT_TRUE(simtest::ChecksumHolds(r));
    return r;
  }

  // Every profile block at once, compared to show that refused writes changed nothing.
  std::array<SimMousePad::Block, SimMousePad::kProfileCount> Blocks() const {
    std::array<SimMousePad::Block, SimMousePad::kProfileCount> all;
    for (size_t p = 0; p < all.size(); ++p) all[p] = pad_->ProfileBlock(p);
    return all;
  }

  SimHidBackend backend_;
  std::shared_ptr<SimMousePad> pad_ = std::make_shared<SimMousePad>();
  std::shared_ptr<HidConnection> connection_;
};

// Steps of 5 here: Pattern(21, 40) runs 40, 45, ... up to 140.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + 5 * i);
  return bytes;
}

// Writes address a block at profile x 64 and reads at profile x 25: offset 128 writes profile 2's
// block from its byte 0, and offset 50 reads it back.
TEST_F(SimPadTest, WritesAtProfileTimes64AndReadsAtProfileTimes25) {
  const auto block = Pattern(21, 40);
  EXPECT_EQ(Ask(0x06, 21, 2 * 64, block)[7], 0);
  const auto stored = pad_->ProfileBlock(2);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), stored.begin()));

  std::vector<uint8_t> expected = block;
  expected.resize(25, 0);  // bytes 21 to 24 of a read slot do not exist and read 0
  const Report read = Ask(0x05, 25, 2 * 25);
  EXPECT_EQ(read[7], 0);
  EXPECT_EQ(Data(read, 25), expected);

  // A read may span two profiles; a write may touch part of a block.
  EXPECT_EQ(Ask(0x06, 3, 3 * 64 + 6, std::vector<uint8_t>{1, 2, 3})[7], 0);
  // 50 bytes from offset 50 cover read slots 2 and 3, so profile 3's byte 6 lands at data byte 25
  // + 6.
  const Report span = Ask(0x05, 50, 2 * 25);
  const auto three = pad_->ProfileBlock(3);
  EXPECT_EQ(Data(span, 50)[25 + 6], 1);
  EXPECT_TRUE(std::equal(three.begin(), three.end(), Data(span, 50).begin() + 25));
}

TEST_F(SimPadTest, ByteZeroOfProfileZeroIsTheActiveProfile) {
  EXPECT_EQ(Data(Ask(0x05, 1, 0), 1), std::vector<uint8_t>{0});
  ASSERT_TRUE(pad_->SetActiveProfile(3));
  EXPECT_EQ(Data(Ask(0x05, 1, 0), 1), std::vector<uint8_t>{3});
  Ask(0x06, 1, 0, std::vector<uint8_t>{1});
  EXPECT_EQ(pad_->ActiveProfile(), 1);
  EXPECT_FALSE(pad_->SetActiveProfile(SimMousePad::kProfileCount));
}

TEST_F(SimPadTest, RefusesWhatLiesOutsideItsBlocksAndCommandsItLacks) {
  struct Case {
    uint8_t command, length;
    uint16_t offset;
  };
  const Case cases[] = {
      {0x06, 1, 21},     {0x06, 22, 0},   {0x06, 2, 64 + 20}, {0x06, 1, 5 * 64}, {0x06, 57, 0},
      {0x05, 1, 5 * 25}, {0x05, 56, 100}, {0x05, 57, 0},      {0x12, 46, 0},     {0x12, 1, 45},
      {0x03, 35, 0},     {0x07, 3, 0},    {0x09, 3, 0},       {0x15, 1, 0},      {0x17, 1, 0},
  };
  const auto before = Blocks();
  for (const Case& c : cases) {
    EXPECT_EQ(Ask(c.command, c.length, c.offset, Pattern(56, 9))[7], 0xFE)
        << "command " << int(c.command) << " length " << int(c.length) << " offset " << c.offset;
  }
  EXPECT_EQ(Blocks(), before);
  EXPECT_EQ(pad_->LedStreamCount(), 0u);
}

// Begin, end, information block, a 45-byte LED frame, status record and online check work as on
// the mouse.
TEST_F(SimPadTest, SharesTheMouseCommands) {
  Ask(0x01);
  const Report info = Ask(0x03, 34, 0);
  const auto factory = SimMousePad::FactoryInfoBlock();
  EXPECT_EQ(Data(info, 34), std::vector<uint8_t>(factory.begin(), factory.end()));
  Ask(0x02);
  EXPECT_EQ(pad_->BeginCount(), 1u);
  EXPECT_EQ(pad_->EndCount(), 1u);

  const auto frame = Pattern(45, 1);
  EXPECT_EQ(Ask(0x12, 45, 0, frame)[7], 0);
  EXPECT_EQ(pad_->LastLedFrame(), frame);

  pad_->SetStatusRecord({80, 2, 0, 0, 0, 1});
  EXPECT_EQ(Data(Ask(0x1A, 6, 0), 6), (std::vector<uint8_t>{80, 2, 0, 0, 0, 1}));
  EXPECT_EQ(Ask(0xAA)[8], 0xFF);
  pad_->SetOnline(false);
  EXPECT_EQ(Ask(0xAA)[8], 0x00);

  // An error status also refuses a write to the active-profile byte.
  pad_->SetMisbehaviour({.errorStatus = 1, .status = 0xFE});
  EXPECT_EQ(Ask(0x06, 1, 0, std::vector<uint8_t>{4})[7], 0xFE);
  EXPECT_EQ(pad_->ActiveProfile(), 0);
}

// On the pad the button's reports arrive on the command connection itself; Read returns them raw,
// and timeout 0 works since they are already queued.
TEST_F(SimPadTest, TheProfileButtonSendsUsage0401) {
  ASSERT_TRUE(pad_->PressProfileButton(2));
  EXPECT_EQ(pad_->ActiveProfile(), 2);
  std::vector<uint8_t> report;
  ASSERT_EQ(connection_->Read(report, 0), HidIoStatus::Ok);
  EXPECT_EQ(report, (std::vector<uint8_t>{0x03, 0x01, 0x04}));
  ASSERT_EQ(connection_->Read(report, 0), HidIoStatus::Ok);
  EXPECT_EQ(report, (std::vector<uint8_t>{0x03, 0x00, 0x00}));
}

}  // namespace
}  // namespace vantor
