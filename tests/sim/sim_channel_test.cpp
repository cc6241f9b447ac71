// The models driven through the real transport: vantor::ReportChannel and HidDevice over the
// virtual backend, checked byte for byte against the models' memories and request logs.

#include <gtest/gtest.h>

#include <future>
#include <numeric>

#include "sim/demo.h"
#include "sim/sim_mouse.h"
#include "sim/sim_pad.h"
#include "sim_test_util.h"
#include "transport/hid_device.h"
#include "transport/report_channel.h"

namespace vantor {
namespace {

using namespace std::chrono_literals;

// Byte i is seed + 13 * i, wrapping at 256, so seed 1 gives 1, 14, 27, … and byte 20 is 261 - 256
// = 5. Neighbouring bytes always differ, so a chunk that lands shifted or cut short fails the
// comparison.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + 13 * i);
  return bytes;
}

// Each test builds a fresh demo backend, so models and request logs never carry over from another
// test. SetUp finds the mouse and pad models by name and opens channel_ on the mouse's command
// interface.
class SimChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mouse_ = backend_->DeviceAs<SimMouse>(kDemoMouseName);
    pad_ = backend_->DeviceAs<SimMousePad>(kDemoPadName);
    ASSERT_TRUE(mouse_ && pad_);
    // The streamed LastError shows why opening failed, instead of only a false.
    ASSERT_TRUE(channel_.Open(simtest::CommandPath("sim:/mouse0", SimMouse::kProductId)))
        << channel_.Device().LastError();
  }

  // Command, length and offset of every request the mouse received.
  std::vector<std::array<int, 3>> Traffic() const {
    // Each logged request yields byte 3 as the command, byte 4 as the length, and bytes 5 and 6 as
    // a little-endian offset. For example, bytes 0x38, 0x00 give offset 56.
    std::vector<std::array<int, 3>> out;
    for (const Report& r : mouse_->RequestLog()) out.push_back({r[3], r[4], r[5] | (r[6] << 8)});
    return out;
  }

  // backend_ must stay declared before channel_: members are initialised in declaration order, and
  // channel_{backend_} would otherwise take an empty pointer.
  std::shared_ptr<SimHidBackend> backend_ = MakeDemoBackend();
  std::shared_ptr<SimMouse> mouse_;
  std::shared_ptr<SimMousePad> pad_;
  ReportChannel channel_{backend_};
};

TEST_F(SimChannelTest, ASettingsBlockWriteLandsInSettingsMemory) {
  // 95 bytes is more than one 56-byte chunk, so the write must split into two requests.
  const auto block = Pattern(95, 1);
  EXPECT_EQ(channel_.CmdBegin(), kResultOk);
  EXPECT_EQ(channel_.CmdWriteBlock(block.data(), block.size(), 0), kResultOk);
  EXPECT_EQ(channel_.CmdEnd(), kResultOk);

  const auto memory = mouse_->SettingsMemory();
  EXPECT_TRUE(std::equal(block.begin(), block.end(), memory.begin()));
  // Byte 95 is the first byte past the block. It keeps its factory value, so the write stopped at
  // its own length.
  EXPECT_EQ(memory[95], SimMouse::FactorySettings()[95]);
  // The expected traffic is Begin (0x01), 56 bytes at offset 0, the remaining 39 bytes at offset
  // 56 (56 + 39 = 95), then End (0x02).
  EXPECT_EQ(Traffic(), (std::vector<std::array<int, 3>>{
                           {0x01, 0, 0}, {0x06, 56, 0}, {0x06, 39, 56}, {0x02, 0, 0}}));
  EXPECT_EQ(mouse_->BadChecksumCount(), 0u);
  EXPECT_EQ(mouse_->BeginCount(), 1u);
  EXPECT_EQ(mouse_->EndCount(), 1u);
  // The request framing agrees with the device's own checksum, byte for byte.
  const auto log = mouse_->RequestLog();
  // simtest::Request builds each expected report independently, including its checksum.
  EXPECT_EQ(log[1], simtest::Request(0x06, 56, 0, std::span(block.data(), 56)));
  EXPECT_EQ(log[2], simtest::Request(0x06, 39, 56, std::span(block.data() + 56, 39)));
}

TEST_F(SimChannelTest, TheReadySequenceReadsTheInformationBlockAndFactoryKeyTable) {
  EXPECT_EQ(channel_.CmdBegin(), kResultOk);
  DeviceInfoBlock info;
  ASSERT_EQ(channel_.CmdReadInfo(info), kResultOk);
  EXPECT_EQ(info.bytes, SimMouse::FactoryInfoBlock());
  // The key-table length is three bytes per entry, with the entry count taken from info byte 5.
  // The traffic below expects a single 36-byte read, so the factory info block counts 12 entries.
  ASSERT_TRUE(channel_.SetBulkLength(static_cast<uint16_t>(3 * info.bytes[5])));
  std::vector<uint8_t> table(channel_.BulkLength());
  ASSERT_EQ(channel_.CmdReadKeyTable(table.data()), kResultOk);
  EXPECT_EQ(table, SimMouse::FactoryKeyTable());
  EXPECT_EQ(channel_.CmdEnd(), kResultOk);
  EXPECT_EQ(Traffic(), (std::vector<std::array<int, 3>>{
                           {0x01, 0, 0}, {0x03, 34, 0}, {0x07, 36, 0}, {0x02, 0, 0}}));

  // A key-table write of bank 0 replaces the table; another bank sends nothing.
  auto changed = table;
  changed[0] = 0x20;
  changed[2] = 0x04;
  // Only bytes 0 and 2 of entry 0 changed. Comparing the whole table proves the write replaced
  // every byte and did not merge or shift anything.
  EXPECT_EQ(channel_.CmdWriteKeyTable(changed.data(), 0), kResultOk);
  EXPECT_EQ(mouse_->KeyTable(), changed);
  // The bank check must happen before anything is sent, so the request count taken here must stay
  // the same.
  const size_t sent = mouse_->RequestCount();
  EXPECT_EQ(channel_.CmdWriteKeyTable(table.data(), 1), kResultBadBank);
  EXPECT_EQ(mouse_->RequestCount(), sent);

  // A full 512-byte bulk length reaches past the 36-byte table: the device refuses it.
  ASSERT_TRUE(channel_.SetBulkLength(kMaxBulkLength));
  std::vector<uint8_t> big(kMaxBulkLength);
  // The device, not the channel, refuses the oversize read. The refusal arrives as the FE status
  // result.
  EXPECT_EQ(channel_.CmdReadKeyTable(big.data()), kResultStatusFE);
}

TEST_F(SimChannelTest, TheActiveProfileAndItsBlockAreReadBack) {
  // The active profile is byte 0 of the settings memory, so a one-byte read at offset 0 returns
  // it.
  ASSERT_TRUE(mouse_->SetActiveProfile(2));
  uint8_t active = 0xEE;
  ASSERT_EQ(channel_.CmdReadBlock(&active, 1, 0), kResultOk);
  EXPECT_EQ(active, 2);
  std::vector<uint8_t> block(100);
  // Mouse profiles are 128 bytes apart, so profile 2's block starts at offset 256.
  ASSERT_EQ(channel_.CmdReadBlock(block.data(), block.size(), static_cast<uint16_t>(active * 128)),
            kResultOk);
  const auto expected = mouse_->ProfileBlock(2);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), expected.begin()));
}

TEST_F(SimChannelTest, MacrosRecoilLightsStatusAndOnline) {
  const auto macros = Pattern(300, 3);
  EXPECT_EQ(channel_.CmdWriteMacros(macros.data(), macros.size()), kResultOk);
  EXPECT_TRUE(std::equal(macros.begin(), macros.end(), mouse_->MacroMemory().begin()));

  // Clearing the log leaves only the recoil requests to check. Note that the recoil write sends no
  // Begin or End of its own.
  mouse_->ClearRequestLog();
  const auto recoil = Pattern(120, 4);
  EXPECT_EQ(channel_.CmdWriteRecoil(recoil.data(), recoil.size()), kResultOk);
  EXPECT_TRUE(std::equal(recoil.begin(), recoil.end(), mouse_->RecoilMemory().begin()));
  // 120 recoil bytes go out as 56 + 56 + 8, at offsets 0, 56 and 112.
  EXPECT_EQ(Traffic(),
            (std::vector<std::array<int, 3>>{{0x17, 56, 0}, {0x17, 56, 56}, {0x17, 8, 112}}));

  const auto frame = Pattern(21, 5);
  EXPECT_EQ(channel_.CmdStreamLight(frame.data(), frame.size()), kResultOk);
  EXPECT_EQ(mouse_->LastLedFrame(), frame);

  mouse_->SetStatusRecord({42, 1, 0, 0, 0, 0});
  std::array<uint8_t, 6> status{};
  ASSERT_EQ(channel_.CmdReadStatus(status.data(), 6, 0), kResultOk);
  EXPECT_EQ(status, mouse_->StatusRecord());

  // The online check follows the model's flag, first true and then false after SetOnline(false).
  EXPECT_TRUE(channel_.CmdCheckOnline());
  mouse_->SetOnline(false);
  EXPECT_FALSE(channel_.CmdCheckOnline());

  // Too large for the macro memory: refused at the first step past its end.
  const auto tooMany = Pattern(128u * SimMouse::kFactoryMacroUnits + 1, 6);
  EXPECT_EQ(channel_.CmdWriteMacros(tooMany.data(), tooMany.size()), kResultStatusFE);
}

// Each misbehaviour of the device gives the channel's result code for it.
struct MisbehaviourCase {
  // Used as the test-name suffix by the instantiation's name generator.
  const char* name;
  SimMisbehaviour misbehaviour;
  int result;
};

class SimChannelMisbehaviourTest : public SimChannelTest,
                                   public ::testing::WithParamInterface<MisbehaviourCase> {};

TEST_P(SimChannelMisbehaviourTest, GivesTheChannelsResultCode) {
  const MisbehaviourCase& c = GetParam();
  // Without this, a stale answer would have no earlier command to echo.
  ASSERT_EQ(channel_.CmdBegin(), kResultOk);  // the previous command a stale answer echoes
  mouse_->SetMisbehaviour(c.misbehaviour);
  DeviceInfoBlock info;
  EXPECT_EQ(channel_.CmdReadInfo(info), c.result);
  if (c.result == kResultOk) {
    EXPECT_EQ(info.bytes, mouse_->InfoBlock());
  }
  // Every case expects exactly two requests, Begin and one info read. So no misbehaviour may make
  // the channel resend.
  EXPECT_EQ(mouse_->RequestCount(), 2u);
}

// The Stale case expects Ok with the correct info block and still only two requests. The channel
// must pass over the echoed answer and wait for the real one rather than ask again.
INSTANTIATE_TEST_SUITE_P(
    Sim, SimChannelMisbehaviourTest,
    ::testing::Values(
        MisbehaviourCase{"NoAnswer", {.noAnswer = 1}, kResultNoResponse},
        MisbehaviourCase{"Stale", {.staleAnswer = 1}, kResultOk},
        MisbehaviourCase{"StatusFF", {.errorStatus = 1, .status = 0xFF}, kResultStatusFF},
        MisbehaviourCase{"StatusFE", {.errorStatus = 1, .status = 0xFE}, kResultStatusFE},
        // The 1000 ms time-out bounds the whole exchange.
        MisbehaviourCase{"SlowWithinTheTimeOut", {.answerDelayMs = 500}, kResultOk},
        MisbehaviourCase{"SlowerThanTheTimeOut", {.answerDelayMs = 1500}, kResultNoResponse},
        MisbehaviourCase{"UnplugMidTransfer", {.unplugAfter = 1}, kResultNoResponse}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SimChannelTest, AfterUnplugMidTransferWritesFail) {
  const auto block = Pattern(95, 1);
  // Both 95-byte chunks still reach the device, as the count of 2 at the end shows. Yet the write
  // reports no response, and the mouse is then unplugged.
  mouse_->SetMisbehaviour({.unplugAfter = 2});
  EXPECT_EQ(channel_.CmdWriteBlock(block.data(), block.size(), 0), kResultNoResponse);
  EXPECT_FALSE(mouse_->IsPlugged());
  EXPECT_FALSE(
      channel_.Device().IsPresent(simtest::CommandPath("sim:/mouse0", SimMouse::kProductId)));
  // The device is gone, so Begin fails while writing. It never reaches the model, and the request
  // count stays at 2.
  EXPECT_EQ(channel_.CmdBegin(), kResultWriteFailed);
  EXPECT_EQ(mouse_->RequestCount(), 2u);
}

TEST_F(SimChannelTest, ThePadsBlockIsWrittenAt64AndReadAt25) {
  // A second channel on the same backend, opened on the pad's own command path.
  ReportChannel pad(backend_);
  ASSERT_TRUE(pad.Open(simtest::CommandPath("sim:/pad0", SimMousePad::kProductId)));
  auto block = Pattern(21, 7);
  block[0] = 0;  // profile 0's byte 0: the active profile
  ASSERT_TRUE(pad_->SetActiveProfile(1));
  // Pad profiles are written 64 bytes apart, so profile 1 goes to offset 64.
  EXPECT_EQ(pad.CmdWriteBlock(block.data(), block.size(), 1 * 64), kResultOk);

  uint8_t active = 0xEE;
  ASSERT_EQ(pad.CmdReadBlock(&active, 1, 0), kResultOk);
  EXPECT_EQ(active, 1);
  std::vector<uint8_t> read(25);
  // They are read 25 bytes apart, so profile 1 comes back from offset 25. The 21 written bytes
  // come first.
  ASSERT_EQ(pad.CmdReadBlock(read.data(), read.size(), static_cast<uint16_t>(active * 25)),
            kResultOk);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), read.begin()));
  // The sum of unsigned bytes is 0 only when every one of bytes 21 to 24 is zero.
  EXPECT_EQ(std::accumulate(read.begin() + 21, read.end(), 0), 0);

  const auto frame = Pattern(45, 9);
  EXPECT_EQ(pad.CmdStreamLight(frame.data(), frame.size()), kResultOk);
  EXPECT_EQ(pad_->LastLedFrame(), frame);
}

TEST_F(SimChannelTest, TheEventChannelSeesTheProfileButtonAndNotCommandTraffic) {
  ReportChannel events(backend_);
  // This path opens the mouse's consumer-control collection, not the command collection.
  ASSERT_TRUE(events.Open(simtest::ConsumerPath("sim:/mouse0", SimMouse::kProductId)));
  HidDevice& device = events.Device();
  EXPECT_EQ(device.Capabilities().usagePage, 0x0C);
  EXPECT_EQ(device.Capabilities().inputReportByteLength, 3);

  // The read waits with no time-out on a separate thread. It captures device by reference, so the
  // futures must finish before events goes out of scope.
  auto waiting = std::async(std::launch::async, [&] {
    std::array<uint8_t, 3> report{};
    uint32_t n = 0;
    const bool ok = device.ReadReport(3, n, report.data(), kInfiniteTimeout);
    return std::make_pair(ok, report);
  });
  // Command responses on the same interface pass the event channel by.
  EXPECT_EQ(channel_.CmdBegin(), kResultOk);
  // Fifty milliseconds with no report shows that the Begin response on the command collection did
  // not wake the event read.
  EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);

  ASSERT_TRUE(mouse_->PressProfileButton(1));
  const auto [ok, report] = waiting.get();
  ASSERT_TRUE(ok);
  // Byte 0 is the report ID 3, followed by a 16-bit usage sent low byte first.
  EXPECT_EQ(report, (std::array<uint8_t, 3>{0x03, 0x01, 0x04}));
  // Decoding the same bytes through the parsed descriptor must give a button item whose first
  // usage is the profile-changed usage.
  ASSERT_TRUE(device.UnpackInputReport(report.data(), 3));
  const std::vector<HidDataItem> items = device.InputItems();
  ASSERT_FALSE(items.empty());
  const HidDataItem& first = items[0];
  ASSERT_TRUE(first.isButton);
  ASSERT_FALSE(first.usages.empty());
  EXPECT_EQ(first.usages[0], kProfileChangedUsage);

  // Closing the event channel ends a read still waiting.
  auto second = std::async(std::launch::async, [&] {
    std::array<uint8_t, 3> buffer{};
    uint32_t n = 0;
    device.ReadReport(3, n, buffer.data(), kInfiniteTimeout);  // takes the release report
    return device.ReadReport(3, n, buffer.data(), kInfiniteTimeout);
  });
  EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
  // Close must release a read that is blocked with an infinite time-out. Otherwise second.get()
  // would hang the test.
  events.Close();
  EXPECT_FALSE(second.get());
}

}  // namespace
}  // namespace vantor
