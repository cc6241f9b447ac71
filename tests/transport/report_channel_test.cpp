/*
 * Runs ReportChannel against a simulated mouse plugged into a simulated HID backend, and checks
 * both the reports the mouse logged and the results or memory they leave behind. Each fixture test
 * opens the channel on the mouse's command collection and then clears the mouse's request log, so
 * every count starts from a known point. The tests cover report framing and its checksum, and how
 * transfers split into data steps of at most 56 bytes. They also cover bank and bulk-length checks
 * on the key table, device faults set through SimMisbehaviour, and stray answers injected on the
 * command collection. The last group shares one channel between several threads.
 */
#include "transport/report_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <numeric>
#include <thread>

#include "sim/sim_backend.h"
#include "sim/sim_mouse.h"
#include "transport/device_identity.h"

namespace vantor {
namespace {

// A device's answer to command with the given status and no data.
Report Answer(Command command, uint8_t status = 0) {
  // Starts from the request frame so the answer echoes the command. The status goes into byte 7
  // before SealReport, because the checksum covers byte 7 as well.
  Report answer = BuildRequest(command);
  answer[7] = status;
  SealReport(answer);
  return answer;
}

// The device part matches the path SetUp requires Plug to return, so Open reaches the mouse
// plugged there.
const std::string kCommandPath = MakeInterfacePath("sim:/mouse0", MAKER_VENDOR_ID, 0x2210, 1, 4);

// A simulated mouse on a channel opened on its command collection.
class ChannelTest : public ::testing::Test {
 protected:
  // Plug comes before Open, and the log is cleared only after Open. Whatever Open exchanged with
  // the mouse is then left out of every Sent() count.
  void SetUp() override {
    backend = std::make_shared<SimHidBackend>();
    mouse = std::make_shared<SimMouse>();
    ASSERT_EQ(backend->Plug(mouse, "mouse0"), "sim:/mouse0");
    channel = std::make_unique<ReportChannel>(backend);
    ASSERT_TRUE(channel->Open(kCommandPath)) << channel->Device().LastError();
    mouse->ClearRequestLog();
  }

  // Returns a copy, so each call is a snapshot; tests call it again after later commands to see
  // what was added.
  std::vector<Report> Sent() const { return mouse->RequestLog(); }

  // An answer the mouse sends unasked on its command collection, as a late or repeated answer
  // arrives.
  bool SendStray(const Report& answer) { return mouse->EmitInput(kSimCommandInterface, answer); }

  // The same backend is handed to the channel in SetUp. Tests use this pointer to unplug the mouse
  // behind the channel's back.
  std::shared_ptr<SimHidBackend> backend;
  std::shared_ptr<SimMouse> mouse;
  std::unique_ptr<ReportChannel> channel;
};

TEST(Framing, ChecksumIsTheSixteenBitSumOfBytesThreeOnward) {
  // Data chosen so that bytes 3..63 sum to 0x1234.
  std::vector<uint8_t> data(56, 0);
  // The command byte (0x06) and the length byte (5) count toward the sum, so the data must supply
  // 0x1234 - 11 = 4649. The loop puts 0xFF in 18 bytes (4590) and 59 in the next, and the rest
  // stay 0. Offset and status are 0 and add nothing.
  uint32_t target = 0x1234 - 0x06 - 5;  // command 0x06, length 5
  for (size_t i = 0; i < 56 && target > 0; ++i) {
    data[i] = static_cast<uint8_t>(std::min<uint32_t>(target, 0xFF));
    target -= data[i];
  }
  Report r = BuildRequest(Command::WriteBlock, 5, 0, data);
  // The sum is stored low byte first: 0x34 in byte 1 and 0x12 in byte 2. Byte 0 carries the report
  // ID and is not summed.
  EXPECT_EQ(ReportChecksum(r), 0x1234);
  EXPECT_EQ(r[1], 0x34);
  EXPECT_EQ(r[2], 0x12);
  EXPECT_EQ(r[0], kCommandReportId);
  EXPECT_EQ(r[7], 0);
}

// The header bytes are command at 3, length at 4 and a little-endian offset at 5 and 6. A 34-byte
// read fits in one report.
TEST_F(ChannelTest, ReadInfoIsOneReportOfThirtyFourBytes) {
  DeviceInfoBlock info;
  ASSERT_EQ(channel->CmdReadInfo(info), kResultOk);
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][3], 0x03);
  EXPECT_EQ(sent[0][4], 34);
  EXPECT_EQ(sent[0][5], 0);
  EXPECT_EQ(sent[0][6], 0);
  EXPECT_EQ(info.bytes, mouse->InfoBlock());
  EXPECT_EQ(mouse->BadChecksumCount(), 0u);
}

// 95 bytes split as 56 + 39, and the second step carries offset 56. The data start at byte 8, so
// the last byte written (value 95, from iota starting at 1) sits at 8 + 38, and byte 8 + 39 is
// padding.
TEST_F(ChannelTest, WriteBlockOf95BytesIsTwoChunksThatLandInSettingsMemory) {
  std::vector<uint8_t> block(95);
  std::iota(block.begin(), block.end(), uint8_t{1});
  ASSERT_EQ(channel->CmdWriteBlock(block.data(), block.size(), 0), kResultOk);
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0][4], 56);
  EXPECT_EQ(sent[0][5] | sent[0][6] << 8, 0);
  EXPECT_EQ(sent[1][4], 39);
  EXPECT_EQ(sent[1][5] | sent[1][6] << 8, 56);
  // Data beyond the length are zero, and the checksum covers them.
  EXPECT_EQ(sent[1][8 + 38], 95);
  EXPECT_EQ(sent[1][8 + 39], 0);
  EXPECT_EQ(mouse->BadChecksumCount(), 0u);
  auto memory = mouse->ProfileBlock(0);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), memory.begin()));

  // Asking for 100 bytes takes two steps as well, and only the 95 written bytes are compared.
  std::vector<uint8_t> back(100);
  ASSERT_EQ(channel->CmdReadBlock(back.data(), back.size(), 0), kResultOk);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), back.begin()));
}

TEST_F(ChannelTest, KeyTableFollowsTheBulkLengthAndOnlyBankZero) {
  // 513 is refused and the length stays at 512, which is itself accepted, so 512 is the largest
  // allowed value.
  EXPECT_FALSE(channel->SetBulkLength(513));
  EXPECT_EQ(channel->BulkLength(), 512);
  EXPECT_TRUE(channel->SetBulkLength(512));

  std::vector<uint8_t> table(512, 0xAB);
  // The bank is checked before any traffic: bank 1 gives kResultBadBank and the log stays empty.
  EXPECT_EQ(channel->CmdWriteKeyTable(table.data(), 1), kResultBadBank);
  EXPECT_TRUE(Sent().empty());

  ASSERT_TRUE(channel->SetBulkLength(384));
  // The mouse's table is smaller than 384 bytes, so it refuses the steps beyond its end; what
  // matters here is the shape of what is sent.
  channel->CmdWriteKeyTable(table.data(), 0);
  auto sent = Sent();
  ASSERT_FALSE(sent.empty());
  // Each key entry is 3 bytes. Setting the bulk length to exactly the mouse's table size makes the
  // read cover the whole table and nothing beyond it.
  const auto tableBytes = 3u * SimMouse::kFactoryKeyEntries;
  ASSERT_TRUE(channel->SetBulkLength(static_cast<uint16_t>(tableBytes)));
  mouse->ClearRequestLog();
  std::vector<uint8_t> read(tableBytes);
  ASSERT_EQ(channel->CmdReadKeyTable(read.data()), kResultOk);
  EXPECT_EQ(read, mouse->KeyTable());
}

TEST_F(ChannelTest, KeyTableOf384BytesIsSevenReports) {
  // Give the mouse 128 entries so that 384 bytes fit.
  auto info = mouse->InfoBlock();
  // Byte 5 of the info block holds the entry count the mouse goes by, so 128 entries make 384
  // bytes.
  info[5] = 128;
  mouse->SetInfoBlock(info);
  ASSERT_TRUE(channel->SetBulkLength(384));
  std::vector<uint8_t> table(384);
  std::iota(table.begin(), table.end(), uint8_t{0});
  ASSERT_EQ(channel->CmdWriteKeyTable(table.data(), 0), kResultOk);
  auto sent = Sent();
  // 384 = 6 × 56 + 48, which gives seven reports; the last one starts at offset 6 × 56 = 336.
  ASSERT_EQ(sent.size(), 7u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(sent[i][4], 56);
  EXPECT_EQ(sent[6][4], 48);
  EXPECT_EQ(sent[6][5] | sent[6][6] << 8, 336);
  EXPECT_EQ(mouse->KeyTable(), table);
}

TEST_F(ChannelTest, ZeroByteTransferSendsNothingAndSucceeds) {
  // A null pointer is accepted when the length is 0, because no data byte is ever read.
  EXPECT_EQ(channel->CmdWriteMacros(nullptr, 0), kResultOk);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ChannelTest, RecoilAndMacroImagesLandInTheirMemories) {
  std::vector<uint8_t> image(200);
  std::iota(image.begin(), image.end(), uint8_t{7});
  ASSERT_EQ(channel->CmdWriteRecoil(image.data(), image.size()), kResultOk);
  ASSERT_EQ(channel->CmdWriteMacros(image.data(), image.size()), kResultOk);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), mouse->RecoilMemory().begin()));
  EXPECT_TRUE(std::equal(image.begin(), image.end(), mouse->MacroMemory().begin()));
  // 200 bytes split as 56 + 56 + 56 + 32, which is four reports for each memory.
  EXPECT_EQ(Sent().size(), 8u);  // 4 steps each
}

TEST_F(ChannelTest, StatusAndOnlineCheck) {
  // The six-byte record comes back unchanged, and the request's length byte asks for exactly 6.
  mouse->SetStatusRecord({87, 1, 9, 0, 3, 2});
  std::array<uint8_t, 6> status{};
  ASSERT_EQ(channel->CmdReadStatus(status.data(), 6, 0), kResultOk);
  EXPECT_EQ(status, (std::array<uint8_t, 6>{87, 1, 9, 0, 3, 2}));
  EXPECT_EQ(Sent().back()[4], 6);

  EXPECT_TRUE(channel->CmdCheckOnline());
  mouse->SetOnline(false);
  EXPECT_FALSE(channel->CmdCheckOnline());
}

TEST_F(ChannelTest, LedStreamSendsTheFrameUnlessBusyOrInReceiverMode) {
  std::vector<uint8_t> frame(21);
  std::iota(frame.begin(), frame.end(), uint8_t{100});
  // A 21-byte frame fits in one report.
  ASSERT_EQ(channel->CmdStreamLight(frame.data(), frame.size()), kResultOk);
  EXPECT_EQ(mouse->LastLedFrame(), frame);
  ASSERT_EQ(Sent().size(), 1u);

  // In receiver mode the frame is dropped before it is sent, yet the call still returns kResultOk.
  channel->SetReceiverMode(true);
  EXPECT_EQ(channel->CmdStreamLight(frame.data(), frame.size()), kResultOk);  // dropped, counts as sent
  EXPECT_EQ(Sent().size(), 1u);
}

// The name becomes the suffix of the parameterised test's name through the lambda given to
// INSTANTIATE_TEST_SUITE_P.
struct MisbehaviourCase {
  const char* name;
  SimMisbehaviour misbehaviour;
  int expected;
};

class ChannelMisbehaviour : public ChannelTest,
                            public ::testing::WithParamInterface<MisbehaviourCase> {};

TEST_P(ChannelMisbehaviour, GivesTheResultCode) {
  // A 10-byte read is a single exchange, so each misbehaviour hits that one exchange.
  mouse->SetMisbehaviour(GetParam().misbehaviour);
  std::vector<uint8_t> back(10);
  EXPECT_EQ(channel->CmdReadBlock(back.data(), back.size(), 0), GetParam().expected);
}

// Sets one int member through a pointer to member and also sets the status; every other field
// keeps its default.
SimMisbehaviour With(int SimMisbehaviour::*field, int count, uint8_t status = kStatusErrorFF) {
  SimMisbehaviour m;
  m.*field = count;
  m.status = status;
  return m;
}

// The two error statuses map to distinct result codes. A 100 ms delay still finishes inside the
// exchange's time-out, while an unplug after the first request gives kResultNoResponse rather than
// kResultWriteFailed.
INSTANTIATE_TEST_SUITE_P(
    Device, ChannelMisbehaviour,
    ::testing::Values(
        MisbehaviourCase{"stale_then_right", With(&SimMisbehaviour::staleAnswer, 1), kResultOk},
        MisbehaviourCase{"status_ff", With(&SimMisbehaviour::errorStatus, 1), kResultStatusFF},
        MisbehaviourCase{"status_fe", With(&SimMisbehaviour::errorStatus, 1, kStatusErrorFE),
                         kResultStatusFE},
        MisbehaviourCase{"slow_but_in_time", With(&SimMisbehaviour::answerDelayMs, 100),
                         kResultOk},
        MisbehaviourCase{"unplugged_mid_transfer", With(&SimMisbehaviour::unplugAfter, 1),
                         kResultNoResponse}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Answers the device cuts short or makes too long. A read needs its header, status and every
// data byte it asked for; anything else needs the header and the status; a report too short to
// echo the command is no answer at all (the exchange then times out).
TEST_F(ChannelTest, AnswersShorterThanTheirContentAreNoResponse) {
  // The header is 8 bytes, bytes 0 to 7 with the status in byte 7. A 10-byte read therefore needs
  // 8 + 10 = 18 bytes, so 17 fails. A 4-byte status read needs 12, so 9 fails. A command without
  // data needs the 8 header bytes, so 7 fails. CmdCheckOnline stays true down to 9 bytes. Lengths
  // over a full report, such as 200, are accepted.
  struct Case {
    size_t answerLength;
    int read10;       // a block read of 10 bytes
    int status4;      // a status read of 4 bytes
    int begin;        // a command without data
    bool online;
  };
  const Case cases[] = {
      {kReportSize, kResultOk, kResultOk, kResultOk, true},
      {200, kResultOk, kResultOk, kResultOk, true},
      {18, kResultOk, kResultOk, kResultOk, true},
      {17, kResultNoResponse, kResultOk, kResultOk, true},
      {12, kResultNoResponse, kResultOk, kResultOk, true},
      {9, kResultNoResponse, kResultNoResponse, kResultOk, true},
      {8, kResultNoResponse, kResultNoResponse, kResultOk, false},
      {7, kResultNoResponse, kResultNoResponse, kResultNoResponse, false},
  };
  mouse->SetSettingsMemory(SimMouse::FactorySettings());
  const std::vector<uint8_t> expected = mouse->ProfileBlock(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answerLength);
    // kSimAlways makes every answer in this pass the given length, including those to the status,
    // begin and online calls.
    mouse->SetMisbehaviour({.wrongLength = kSimAlways, .answerLength = c.answerLength});
    std::vector<uint8_t> back(10, 0xEE);
    const int read = channel->CmdReadBlock(back.data(), back.size(), 0);
    EXPECT_EQ(read, c.read10);
    // The buffer is prefilled with 0xEE so that a failed read can be told apart from one that
    // copied part of a short answer.
    if (read == kResultOk) EXPECT_TRUE(std::equal(back.begin(), back.end(), expected.begin()));
    else EXPECT_EQ(back, std::vector<uint8_t>(10, 0xEE));  // nothing taken from a short answer
    uint8_t status[4] = {};
    EXPECT_EQ(channel->CmdReadStatus(status, 4, 0), c.status4);
    EXPECT_EQ(channel->CmdBegin(), c.begin);
    EXPECT_EQ(channel->CmdCheckOnline(), c.online);
  }
  // Only the next answer is cut to 3 bytes. The first Begin times out and the second succeeds,
  // which shows the channel recovers after a lost answer.
  mouse->SetMisbehaviour({.wrongLength = 1, .answerLength = 3});
  EXPECT_EQ(channel->CmdBegin(), kResultNoResponse);  // after the exchange's 1000 ms
  EXPECT_EQ(channel->CmdBegin(), kResultOk);
}

TEST_F(ChannelTest, StaleAnswerIsPassedOverForTheRightOne) {
  mouse->SetSettingsMemory(SimMouse::FactorySettings());
  std::vector<uint8_t> expected = mouse->ProfileBlock(0);
  mouse->SetMisbehaviour(With(&SimMisbehaviour::staleAnswer, 1));
  // Its result is not checked; only the read that follows must return the right bytes.
  channel->CmdBegin();
  std::vector<uint8_t> back(20);
  ASSERT_EQ(channel->CmdReadBlock(back.data(), back.size(), 0), kResultOk);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), expected.begin()));
}

TEST_F(ChannelTest, SilentDeviceGivesNoResponseAfterTheTimeOut) {
  // The mouse never answers, and the channel does not resend: exactly one request is logged.
  mouse->SetMisbehaviour(With(&SimMisbehaviour::noAnswer, kSimAlways));
  EXPECT_EQ(channel->CmdBegin(), kResultNoResponse);  // after the exchange's 1000 ms
  EXPECT_EQ(Sent().size(), 1u);
  // The busy state is cleared on the time-out path too, so later exchanges are not blocked.
  EXPECT_FALSE(channel->IsBusy());
}

TEST_F(ChannelTest, StrayAnswersOfOtherCommandsArePassedOverForTheRightOne) {
  struct Case {
    const char* name;
    std::vector<Report> strays;
  };
  const Case cases[] = {
      {"one stray", {Answer(Command::StreamLight)}},
      {"several strays", {Answer(Command::StreamLight), Answer(Command::Begin), Answer(Command::StreamLight)}},
      {"strays with error status",
       {Answer(Command::WriteBlock, kStatusErrorFF), Answer(Command::StreamLight, kStatusErrorFE)}},
  };
  std::vector<uint8_t> memory(SimMouse::kSettingsSize);
  std::iota(memory.begin(), memory.end(), uint8_t{1});
  ASSERT_TRUE(mouse->SetSettingsMemory(memory));
  // Strays are queued before the read is sent, so they are already waiting when the channel starts
  // listening for its answer. A stray's error status must not become the read's result.
  for (const Case& c : cases) {
    for (const Report& stray : c.strays) ASSERT_TRUE(SendStray(stray));
    std::vector<uint8_t> back(20);
    // Memory holds iota from 1, so the bytes at offset 130 start at 131.
    ASSERT_EQ(channel->CmdReadBlock(back.data(), back.size(), 130), kResultOk) << c.name;
    EXPECT_TRUE(std::equal(back.begin(), back.end(), memory.begin() + 130)) << c.name;
  }

  // A light frame's exchange passes them over too.
  ASSERT_TRUE(SendStray(Answer(Command::ReadBlock, kStatusErrorFF)));
  const std::vector<uint8_t> frame(21, 0x5A);
  // The frame goes out as a raw request through TransactNoEcho, the same call the light thread
  // uses further down.
  const Report request = BuildRequest(Command::StreamLight, 21, 0, frame);
  Report answer{};
  uint32_t got = 0;
  ASSERT_EQ(channel->TransactNoEcho(request.data(), request.size(), answer.data(), answer.size(), got), kResultOk);
  EXPECT_EQ(answer[3], 0x12);
  // Status 0 shows that the stray's 0xFF status was not taken as this exchange's answer.
  EXPECT_EQ(answer[7], 0);
  EXPECT_EQ(mouse->LastLedFrame(), frame);
}

TEST_F(ChannelTest, StraysArrivingAllTheTimeDoNotStretchTheExchange) {
  mouse->SetMisbehaviour(With(&SimMisbehaviour::noAnswer, kSimAlways));
  std::atomic<bool> done{false};
  // A stray every 5 ms keeps arriving throughout; the time-out must count from the request and not
  // restart with each report received.
  std::thread strays([&] {
    while (!done.load()) {
      SendStray(Answer(Command::StreamLight));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  // None of them is the answer; the exchange still ends at its time-out.
  EXPECT_EQ(channel->CmdBegin(), kResultNoResponse);
  done.store(true);
  strays.join();
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(ChannelTest, LightFramesAndSettingsTrafficFromTwoThreadsKeepTheirOwnAnswers) {
  // The frame push and a settings write meet on one channel: every answer must reach the
  // request it belongs to, whichever thread sent it.
  constexpr int kSettingsRounds = 150;
  // The latch releases both threads together so their exchanges overlap from the start.
  std::latch start(2);
  std::atomic<bool> settingsDone{false};
  std::atomic<int> lightWrong{0};
  std::atomic<int> settingsWrong{0};
  auto failed = [&] { return lightWrong.load() + settingsWrong.load() > 0; };

  std::thread light([&] {
    std::vector<uint8_t> frame(3 * SimMouse::kLedCount);
    start.arrive_and_wait();
    // The loop runs until the settings thread finishes, and either thread stops at the first
    // mismatch through failed().
    for (int i = 0; !settingsDone.load() && !failed(); ++i) {
      std::iota(frame.begin(), frame.end(), static_cast<uint8_t>(i));
      // Odd rounds take the command path, which may skip the frame but must still report
      // kResultOk. Even rounds send a raw request and check its echo.
      if (i % 2 == 1) {
        // The page's own path: skipped while a settings exchange is in flight.
        if (channel->CmdStreamLight(frame.data(), frame.size()) != kResultOk) ++lightWrong;
        continue;
      }
      const Report request =
          BuildRequest(Command::StreamLight, static_cast<uint8_t>(frame.size()), 0, frame);
      Report answer{};
      uint32_t got = 0;
      // Bytes 3 to 6 of the answer must equal the request's command, length and offset, and the
      // status must be 0. An answer meant for the other thread would fail this check.
      const int result =
          channel->TransactNoEcho(request.data(), request.size(), answer.data(), answer.size(), got);
      // The mouse echoes command, length and offset.
      if (result != kResultOk || answer[7] != 0 ||
          !std::equal(request.begin() + 3, request.begin() + 7, answer.begin() + 3)) {
        ++lightWrong;
      }
    }
  });
  std::thread settings([&] {
    start.arrive_and_wait();
    for (int r = 0; r < kSettingsRounds && !failed(); ++r) {
      // The length runs from 1 to 100. For example, r = 8 gives 1 + 56 = 57 bytes, which is two
      // steps.
      const size_t length = 1 + static_cast<size_t>(r * 7) % 100;  // one or two steps
      // The offset runs from 1 to kSettingsSize - 101, so offset + length never goes past
      // kSettingsSize - 1.
      const auto offset = static_cast<uint16_t>(1 + (r * 53) % (SimMouse::kSettingsSize - 101));
      std::vector<uint8_t> data(length);
      std::iota(data.begin(), data.end(), static_cast<uint8_t>(r + 1));
      std::vector<uint8_t> back(length);
      if (channel->CmdWriteBlock(data.data(), length, offset) != kResultOk ||
          channel->CmdReadBlock(back.data(), length, offset) != kResultOk || back != data) {
        ++settingsWrong;
      }
    }
    settingsDone.store(true);
  });
  light.join();
  settings.join();
  EXPECT_EQ(lightWrong.load(), 0);
  EXPECT_EQ(settingsWrong.load(), 0);
  EXPECT_EQ(mouse->BadChecksumCount(), 0u);
  EXPECT_FALSE(channel->IsBusy());
}

TEST_F(ChannelTest, WriteAfterUnplugFails) {
  // Unplugging before the command makes the write itself fail, which gives a different code from
  // an unplug during a transfer.
  ASSERT_TRUE(backend->Unplug("mouse0"));
  EXPECT_EQ(channel->CmdBegin(), kResultWriteFailed);
}

TEST_F(ChannelTest, NotOpenedSendsNothing) {
  // After Close every command returns kResultNoResponse and CmdCheckOnline returns false without
  // writing anything.
  channel->Close();
  EXPECT_FALSE(channel->IsOpened());
  DeviceInfoBlock info;
  std::array<uint8_t, 6> status{};
  EXPECT_EQ(channel->CmdBegin(), kResultNoResponse);
  EXPECT_EQ(channel->CmdEnd(), kResultNoResponse);
  EXPECT_EQ(channel->CmdReadInfo(info), kResultNoResponse);
  EXPECT_EQ(channel->CmdReadStatus(status.data(), 6, 0), kResultNoResponse);
  EXPECT_FALSE(channel->CmdCheckOnline());
  EXPECT_TRUE(Sent().empty());
}

TEST_F(ChannelTest, CloseFromAnotherThreadEndsAWaitingExchangeAtOnce) {
  mouse->SetMisbehaviour(With(&SimMisbehaviour::noAnswer, kSimAlways));
  channel->SetReceiverMode(true);  // 5000 ms per read: the close must cut it short
  // The closer waits until the mouse has logged the request, so Close lands while CmdBegin is
  // already waiting for its answer.
  std::thread closer([&] {
    while (mouse->RequestCount() == 0) std::this_thread::yield();
    channel->Close();
  });
  EXPECT_EQ(channel->CmdBegin(), kResultNoResponse);
  closer.join();
}

TEST_F(ChannelTest, ExchangesFromSeveralThreadsKeepTheirOwnAnswers) {
  // Each thread reads a different part of settings memory; the locks keep request and response
  // together, so every read returns its own bytes.
  std::vector<uint8_t> memory(SimMouse::kSettingsSize);
  std::iota(memory.begin(), memory.end(), uint8_t{0});
  ASSERT_TRUE(mouse->SetSettingsMemory(memory));
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        // Each thread reads 8 bytes at bases t × 128 + 0 to 24, so each thread's reads stay within
        // its own 32-byte range.
        const uint16_t base = static_cast<uint16_t>(t * 128 + i);
        std::array<uint8_t, 8> back{};
        if (channel->CmdReadBlock(back.data(), back.size(), base) != kResultOk ||
            !std::equal(back.begin(), back.end(), memory.begin() + base)) {
          ++wrong;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace vantor
