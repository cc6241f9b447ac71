// The mouse model driven by raw 64-byte requests on a connection of its command collection.

#include "sim/sim_mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "sim_test_util.h"

namespace vantor {
namespace {

using simtest::Data;
using simtest::Request;

// Each test gets a fresh SimMouse plugged into its own backend as "mouse0" and a read-write
// connection to its command collection, so counters such as BeginCount and RequestCount start at
// zero.
class SimMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Plug returns the node path; a fatal failure here ends SetUp, and gtest then skips the test
    // body.
    ASSERT_EQ(backend_.Plug(mouse_, "mouse0"), "sim:/mouse0");
    connection_ = backend_.Open(simtest::CommandPath("sim:/mouse0", SimMouse::kProductId),
                                simtest::ReadWrite());
    // A null connection would make every Ask dereference null, so the fixture stops here.
    ASSERT_NE(connection_, nullptr);
  }

  // Sends request and returns its answer (a zeroed report when there is none).
  Report Ask(const Report& request) {
    // Exchange writes the request, then returns the first 64-byte report with ID 0x04 that arrives
    // within 1000 ms, passing over other reports of the interface.
    auto response = simtest::Exchange(*connection_, request);
    // EXPECT rather than ASSERT lets a test go on after a missing answer; byte 3 of the request is
    // the command.
    EXPECT_TRUE(response.has_value()) << "no answer to command " << int(request[3]);
    return response.value_or(Report{});
  }
  // Framed by simtest::Request: command in byte 3, length in byte 4, offset little-endian in bytes
  // 5 and 6, at most 56 data bytes from byte 8, checksum in bytes 1 and 2.
  Report Ask(uint8_t command, uint8_t length = 0, uint16_t offset = 0,
             std::span<const uint8_t> data = {}) {
    return Ask(Request(command, length, offset, data));
  }
  // True when nothing answers within timeoutMs.
  bool Silent(int timeoutMs = 100) {
    HidIoStatus status;
    // True only when the read ended in TimedOut: an arriving command report, or a read failing
    // with another status such as Gone, gives false.
    return !simtest::ReadCommandReport(*connection_, timeoutMs, &status) &&
           status == HidIoStatus::TimedOut;
  }

  // Every piece of device state a refused request could touch; the defaulted == lets a test assert
  // that a request changed nothing at all.
  struct Snapshot {
    std::vector<uint8_t> settings, keys, macros, recoil, leds;
    std::array<uint8_t, kSimInfoBlockSize> info;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Take() const {
    return {mouse_->SettingsMemory(), mouse_->KeyTable(),     mouse_->MacroMemory(),
            mouse_->RecoilMemory(),   mouse_->LastLedFrame(), mouse_->InfoBlock()};
  }

  // Members are destroyed in reverse order, so connection_ goes first, then the test's reference
  // to the mouse, then the backend.
  SimHidBackend backend_;
  // The backend gets this shared pointer through Plug; the test keeps its own to read and set the
  // mouse's state directly.
  std::shared_ptr<SimMouse> mouse_ = std::make_shared<SimMouse>();
  std::shared_ptr<HidConnection> connection_;
};

// Bytes seed, seed + 7, seed + 14 and so on, wrapping modulo 256, so a shifted or misplaced copy
// shows: Pattern(4, 1) is 1, 8, 15, 22.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + 7 * i);
  return bytes;
}

// The checksum is the plain sum of bytes 3 to 63, stored low byte in byte 1 and high byte in byte
// 2; the report ID and the checksum bytes themselves are left out.
TEST(SimChecksum, SumsBytesThreeToSixtyThreeLowByteFirst) {
  Report r{};
  r[0] = 0x04;
  r[1] = 0xEE;  // bytes 0 to 2 are not summed
  r[2] = 0xEE;
  r[3] = 0x46;
  for (size_t i = 8; i < 8 + 18; ++i) r[i] = 0xFF;  // 0x46 + 18 x 0xFF = 0x1234
  EXPECT_EQ(SimReportChecksum(r), 0x1234);
  std::fill(r.begin() + 3, r.end(), 0xFF);  // 61 x 0xFF = 0x3CC3
  EXPECT_EQ(SimReportChecksum(r), 0x3CC3);

  // Request must frame the same sum: the 18 data bytes from byte 8 add 18 x 0xFF = 0x11EE to 0x46,
  // giving 0x1234, stored as 0x34 then 0x12.
  std::vector<uint8_t> data(18, 0xFF);
  const Report request = Request(0x46 - 0x2A, 0x2A, 0, data);  // 0x1C + 0x2A = 0x46
  EXPECT_EQ(request[1], 0x34);
  EXPECT_EQ(request[2], 0x12);
}

// An answer keeps the request's framing: report ID 0x04, command, length and offset echoed in
// bytes 3 to 6, status in byte 7 (0 for success) and a checksum recomputed over its own bytes.
TEST_F(SimMouseTest, AnswersEchoTheRequestWithTheirOwnChecksum) {
  const Report begin = Ask(0x01, 0, 0);
  EXPECT_EQ(begin[0], 0x04);
  EXPECT_EQ(begin[3], 0x01);
  EXPECT_EQ(begin[7], 0);
  EXPECT_TRUE(simtest::ChecksumHolds(begin));
  EXPECT_EQ(mouse_->BeginCount(), 1u);

  // Offset 0x0102 comes back little-endian, 0x02 in byte 5 and 0x01 in byte 6.
  const Report read = Ask(0x05, 7, 0x0102);
  EXPECT_EQ(read[3], 0x05);
  EXPECT_EQ(read[4], 7);
  EXPECT_EQ(read[5], 0x02);
  EXPECT_EQ(read[6], 0x01);
  EXPECT_EQ(read[7], 0);
  EXPECT_TRUE(simtest::ChecksumHolds(read));

  // Each 0x02 counts on its own: two in a row give EndCount 2 though only one 0x01 came before.
  Ask(0x02);
  Ask(0x02);
  EXPECT_EQ(mouse_->EndCount(), 2u);
  EXPECT_EQ(mouse_->BadChecksumCount(), 0u);
}

TEST_F(SimMouseTest, ABadChecksumIsAnsweredWithStatusFFAndChangesNothing) {
  const auto before = Take();
  Report request = Request(0x06, 4, 0, Pattern(4, 1));
  // Byte 1 is part of the checksum, so flipping its low bit breaks the checksum without touching
  // the command or data.
  request[1] ^= 0x01;
  const Report response = Ask(request);
  EXPECT_EQ(response[3], 0x06);
  // 0xFF marks the checksum failure; the range and command refusals further down answer 0xFE.
  EXPECT_EQ(response[7], 0xFF);
  EXPECT_TRUE(simtest::ChecksumHolds(response));
  EXPECT_EQ(mouse_->BadChecksumCount(), 1u);
  EXPECT_EQ(Take(), before);
  // A good request afterwards leaves the counter where it was, so it counts failures only.
  Ask(0x01);
  EXPECT_EQ(mouse_->BadChecksumCount(), 1u);
}

TEST_F(SimMouseTest, LogsEveryRequestByteForByte) {
  const Report a = Request(0x01);
  Report b = Request(0x06, 3, 5, Pattern(3, 9));
  b[2] ^= 0x40;  // bad checksum, logged all the same
  // Request a gets no answer, so nothing is left queued for the read inside Ask(b), which then
  // gets b's own 0xFF answer; a is written raw since no reply comes.
  mouse_->SetMisbehaviour({.noAnswer = 1});
  ASSERT_EQ(connection_->Write(a, 100), HidIoStatus::Ok);
  Ask(b);
  // A shorter write is taken as the 64-byte report padded with zeros.
  const std::vector<uint8_t> shortWrite = {0x04, 0x02, 0x00, 0x02};
  ASSERT_EQ(connection_->Write(shortWrite, 100), HidIoStatus::Ok);
  Report padded{};
  std::copy(shortWrite.begin(), shortWrite.end(), padded.begin());

  // The log keeps requests as received, bad checksums and unanswered ones included, and holds the
  // short write as a full zero-padded report.
  EXPECT_EQ(mouse_->RequestLog(), (std::vector<Report>{a, b, padded}));
  EXPECT_EQ(mouse_->RequestCount(), 3u);
  // Clearing the log leaves RequestCount, a running total, untouched.
  mouse_->ClearRequestLog();
  EXPECT_TRUE(mouse_->RequestLog().empty());
  EXPECT_EQ(mouse_->RequestCount(), 3u);
}

TEST_F(SimMouseTest, ReadsTheInformationBlockInChunks) {
  // Bytes 5 and 6 of the block give the key-entry count and the number of 128-byte macro units, as
  // the sizing test below shows.
  const auto info = SimMouse::FactoryInfoBlock();
  EXPECT_EQ(info[5], SimMouse::kFactoryKeyEntries);
  EXPECT_EQ(info[6], SimMouse::kFactoryMacroUnits);
  // 34 bytes is the whole block: one byte more, or any byte at offset 34, is refused in the
  // refusal test.
  const Report whole = Ask(0x03, 34, 0);
  EXPECT_EQ(whole[7], 0);
  EXPECT_EQ(Data(whole, 34), std::vector<uint8_t>(info.begin(), info.end()));
  const Report tail = Ask(0x03, 4, 30);
  EXPECT_EQ(Data(tail, 4), std::vector<uint8_t>(info.begin() + 30, info.end()));
}

TEST_F(SimMouseTest, SettingsMemoryIsReadAndWrittenAtByteOffsets) {
  // Byte 0 of the settings memory holds the active profile, 0 after construction.
  EXPECT_EQ(Data(Ask(0x05, 1, 0), 1), std::vector<uint8_t>{0});
  ASSERT_TRUE(mouse_->SetActiveProfile(2));
  EXPECT_EQ(Data(Ask(0x05, 1, 0), 1), std::vector<uint8_t>{2});

  // Profile blocks lie 128 bytes apart, so offset 256 starts profile 2's block and 128 + 39 is
  // byte 39 of profile 1's block.
  const auto block2 = mouse_->ProfileBlock(2);
  const Report read = Ask(0x05, 56, 256);
  EXPECT_EQ(read[7], 0);
  EXPECT_EQ(Data(read, 56), std::vector<uint8_t>(block2.begin(), block2.begin() + 56));

  const auto data = Pattern(56, 3);
  // 56 bytes is the most one request carries; a write may start anywhere inside a block.
  const Report written = Ask(0x06, 56, 128 + 39, data);
  EXPECT_EQ(written[7], 0);
  const auto memory = mouse_->SettingsMemory();
  EXPECT_TRUE(std::equal(data.begin(), data.end(), memory.begin() + 128 + 39));
  EXPECT_EQ(mouse_->ProfileBlock(1)[39], data[0]);
  // Writing profile 0's byte 0 changes the active profile.
  Ask(0x06, 1, 0, std::vector<uint8_t>{4});
  EXPECT_EQ(mouse_->ActiveProfile(), 4);
}

TEST_F(SimMouseTest, KeyTableHoldsTheFactoryCodesAndTakesWrites) {
  const auto factory = SimMouse::FactoryKeyTable();
  // Key entries take three bytes each.
  ASSERT_EQ(factory.size(), 3u * SimMouse::kFactoryKeyEntries);
  std::vector<uint8_t> table;
  // Reads chunks of at most 56 bytes, the last taking only what remains: a 60-byte table would be
  // read as 56 bytes at 0, then 4 at 56.
  for (uint16_t at = 0; at < factory.size(); at += 56) {
    const auto n = static_cast<uint8_t>(std::min<size_t>(56, factory.size() - at));
    const Report r = Ask(0x07, n, at);
    ASSERT_EQ(r[7], 0);
    const auto chunk = Data(r, n);
    table.insert(table.end(), chunk.begin(), chunk.end());
  }
  EXPECT_EQ(table, factory);

  const std::vector<std::array<uint8_t, 3>> codes = {
      {0x10, 0x01, 0x00}, {0x10, 0x02, 0x00}, {0x10, 0x04, 0x00}, {0x10, 0x10, 0x00},
      {0x10, 0x08, 0x00}, {0x13, 0x03, 0x00}, {0x13, 0x01, 0x00}, {0x13, 0x02, 0x00},
      {0xA0, 0x1B, 0x00}, {0x16, 0x90, 0x01}};
  std::vector<size_t> where;
  for (const auto& code : codes) {
    size_t found = SIZE_MAX;
    // Compares whole 3-byte entries only and stops at the first match; SIZE_MAX stands for not
    // found.
    for (size_t e = 0; e < table.size() / 3 && found == SIZE_MAX; ++e) {
      if (std::equal(code.begin(), code.end(), table.begin() + 3 * e)) found = e;
    }
    ASSERT_NE(found, SIZE_MAX) << int(code[0]) << " " << int(code[1]);
    where.push_back(found);
  }
  EXPECT_FALSE(std::is_sorted(where.begin(), where.end()));  // not in the page's key order
  // The table holds at least two entries beyond the ten listed.
  EXPECT_GE(table.size() / 3, codes.size() + 2);

  // Offset 3 is entry 1 because entries are three bytes; command 0x09 writes the table that 0x07
  // reads.
  Ask(0x09, 3, 3, std::vector<uint8_t>{0x20, 0x01, 0x04});  // entry 1 becomes Ctrl+A
  const auto keys = mouse_->KeyTable();
  EXPECT_EQ(std::vector<uint8_t>(keys.begin() + 3, keys.begin() + 6),
            (std::vector<uint8_t>{0x20, 0x01, 0x04}));
}

TEST_F(SimMouseTest, MacroRecoilLedStatusAndOnline) {
  // Macro memory is 128 bytes per unit named in the information block; its last 56 bytes must be
  // writable.
  const size_t macroSize = 128u * SimMouse::kFactoryMacroUnits;
  ASSERT_EQ(mouse_->MacroMemory().size(), macroSize);
  const auto macro = Pattern(56, 11);
  EXPECT_EQ(Ask(0x15, 56, static_cast<uint16_t>(macroSize - 56), macro)[7], 0);
  EXPECT_TRUE(std::equal(macro.begin(), macro.end(), mouse_->MacroMemory().end() - 56));

  ASSERT_EQ(mouse_->RecoilMemory().size(), SimMouse::kRecoilSize);
  const auto recoil = Pattern(56, 5);
  // Recoil memory takes 0x17 writes at any byte offset, here bytes 112 to 167.
  EXPECT_EQ(Ask(0x17, 56, 112, recoil)[7], 0);
  EXPECT_TRUE(std::equal(recoil.begin(), recoil.end(), mouse_->RecoilMemory().begin() + 112));

  // An LED frame is 21 bytes: length 22, or any byte at offset 21, is refused below.
  const auto frame = Pattern(21, 200);
  EXPECT_EQ(Ask(0x12, 21, 0, frame)[7], 0);
  EXPECT_EQ(mouse_->LastLedFrame(), frame);
  EXPECT_EQ(mouse_->LedStreamCount(), 1u);
  // A frame counts as received when its last byte arrives, not at each part of it.
  EXPECT_EQ(Ask(0x12, 10, 0, Pattern(10, 7))[7], 0);
  ASSERT_EQ(mouse_->RecentLedFrames().size(), 1u);
  EXPECT_EQ(mouse_->RecentLedFrames()[0].frame, frame);
  // This second part, bytes 10 to 20, completes a frame, so a second entry appears, equal to
  // LastLedFrame.
  EXPECT_EQ(Ask(0x12, 11, 10, Pattern(11, 9))[7], 0);
  ASSERT_EQ(mouse_->RecentLedFrames().size(), 2u);
  EXPECT_EQ(mouse_->RecentLedFrames()[1].frame, mouse_->LastLedFrame());
  // Receive times, in microseconds, never go backwards between entries.
  EXPECT_GE(mouse_->RecentLedFrames()[1].receivedUs, mouse_->RecentLedFrames()[0].receivedUs);

  // Command 0x1A returns the record set here byte for byte, six bytes long.
  mouse_->SetStatusRecord({57, 1, 9, 0, 0, 0});
  const Report status = Ask(0x1A, 6, 0);
  EXPECT_EQ(Data(status, 6), (std::vector<uint8_t>{57, 1, 9, 0, 0, 0}));

  // The online check 0xAA answers in byte 8: 0xFF while online, 0x00 after SetOnline(false), with
  // status 0 in byte 7 both times.
  EXPECT_EQ(Ask(0xAA)[8], 0xFF);
  mouse_->SetOnline(false);
  const Report offline = Ask(0xAA);
  EXPECT_EQ(offline[7], 0);
  EXPECT_EQ(offline[8], 0x00);
}

TEST_F(SimMouseTest, RequestsPastAMemoryEndOrTooLongOrUnknownAreRefused) {
  struct Case {
    uint8_t command, length;
    uint16_t offset;
  };
  // {0x06, 1, 0xFFFF} checks that offset plus length does not wrap round to a valid byte; lengths
  // of 57 exceed the 56 data bytes; the last five carry command numbers the mouse refuses
  // outright.
  const Case cases[] = {
      {0x03, 35, 0},   {0x03, 1, 34},     {0x05, 1, 640}, {0x05, 57, 0}, {0x06, 56, 600},
      {0x06, 57, 0},   {0x06, 1, 0xFFFF}, {0x07, 1, 36},  {0x09, 4, 33}, {0x15, 2, 2047},
      {0x17, 7, 4090}, {0x12, 1, 21},     {0x12, 22, 0},  {0x1A, 7, 0},  {0x1A, 1, 6},
      {0x0B, 0, 0},    {0x1B, 1, 0},      {0x1C, 0, 0},   {0x00, 0, 0},  {0x42, 0, 0},
  };
  const auto before = Take();
  for (const Case& c : cases) {
    // Every case sends 56 pattern bytes whatever its length says, so no refusal rests on missing
    // data.
    const Report r = Ask(c.command, c.length, c.offset, Pattern(56, 77));
    EXPECT_EQ(r[3], c.command);
    EXPECT_EQ(r[7], 0xFE) << "command " << int(c.command) << " length " << int(c.length)
                          << " offset " << c.offset;
  }
  EXPECT_EQ(Take(), before);
  // No refused LED write counts as a stream.
  EXPECT_EQ(mouse_->LedStreamCount(), 0u);
}

TEST_F(SimMouseTest, TheInformationBlockSizesTheTables) {
  auto info = mouse_->InfoBlock();
  // 20 key entries make a 60-byte key table, one macro unit a 128-byte macro memory.
  info[5] = 20;
  info[6] = 1;
  mouse_->SetInfoBlock(info);
  EXPECT_EQ(mouse_->KeyTable().size(), 60u);
  EXPECT_EQ(mouse_->MacroMemory().size(), 128u);
  // Bytes 57 to 59, the last entry of the resized table, can be written; byte 128 lies past the
  // end of the resized macro memory.
  EXPECT_EQ(Ask(0x09, 3, 57, Pattern(3, 1))[7], 0);
  EXPECT_EQ(Ask(0x15, 1, 128, Pattern(1, 1))[7], 0xFE);

  // Setting the table rewrites the block the other way: 513 bytes are 171 entries, which land in
  // byte 5.
  ASSERT_TRUE(mouse_->SetKeyTable(Pattern(3 * 171, 0)));
  EXPECT_EQ(mouse_->InfoBlock()[5], 171);
  // Four bytes are not a whole number of 3-byte entries.
  EXPECT_FALSE(mouse_->SetKeyTable(Pattern(4, 0)));
  EXPECT_FALSE(mouse_->SetSettingsMemory(Pattern(10, 0)));
  // Profiles run from 0 to kProfileCount - 1.
  EXPECT_FALSE(mouse_->SetActiveProfile(SimMouse::kProfileCount));
  EXPECT_FALSE(mouse_->SetMacroMemory(Pattern(129, 0)));
  // A shorter recoil image is accepted; byte 10, past the 10 bytes given, reads 0.
  EXPECT_TRUE(mouse_->SetRecoilMemory(Pattern(10, 1)));
  EXPECT_EQ(mouse_->RecoilMemory()[0], 1);
  EXPECT_EQ(mouse_->RecoilMemory()[10], 0);
}

// ---- Misbehaviour ----

TEST_F(SimMouseTest, NoAnswerForTheNextRequestsOrAlways) {
  // noAnswer counts down once per request until it reaches 0.
  mouse_->SetMisbehaviour({.noAnswer = 2});
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(connection_->Write(Request(0x01), 100), HidIoStatus::Ok);
    EXPECT_TRUE(Silent());
  }
  EXPECT_EQ(mouse_->Misbehaviour().noAnswer, 0);
  EXPECT_EQ(mouse_->BeginCount(), 0u);  // unanswered requests are not carried out
  EXPECT_EQ(Ask(0x01)[3], 0x01);

  // kSimAlways keeps the fault on without counting down: 2 + 1 + 3 requests make the 6 logged.
  mouse_->SetMisbehaviour({.noAnswer = kSimAlways});
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(connection_->Write(Request(0x02), 100), HidIoStatus::Ok);
    EXPECT_TRUE(Silent(30));
  }
  EXPECT_EQ(mouse_->RequestCount(), 6u);
  // An empty SimMisbehaviour turns every fault off.
  mouse_->SetMisbehaviour({});
  EXPECT_EQ(Ask(0x02)[3], 0x02);
}

TEST_F(SimMouseTest, AStaleAnswerEchoesThePreviousCommandBeforeTheRightOne) {
  // This answer becomes the one the stale answer repeats.
  Ask(0x05, 1, 0);
  mouse_->SetMisbehaviour({.staleAnswer = 1});
  // Written raw because two answers come back to this one request.
  ASSERT_EQ(connection_->Write(Request(0x03, 34, 0), 100), HidIoStatus::Ok);
  auto stale = simtest::ReadCommandReport(*connection_, 1000);
  auto right = simtest::ReadCommandReport(*connection_, 1000);
  ASSERT_TRUE(stale && right);
  EXPECT_EQ((*stale)[3], 0x05);
  EXPECT_EQ((*stale)[4], 1);
  EXPECT_EQ((*stale)[7], 0);
  EXPECT_TRUE(simtest::ChecksumHolds(*stale));
  EXPECT_EQ((*right)[3], 0x03);
  const auto info = mouse_->InfoBlock();
  EXPECT_EQ(Data(*right, 34), std::vector<uint8_t>(info.begin(), info.end()));
  // No third answer follows, and the counter is back to 0.
  EXPECT_TRUE(Silent(30));
  EXPECT_EQ(mouse_->Misbehaviour().staleAnswer, 0);
  EXPECT_EQ(Ask(0x01)[3], 0x01);  // back to one answer per request
  EXPECT_TRUE(Silent(30));
}

TEST_F(SimMouseTest, ErrorStatusRefusesTheRequest) {
  // errorStatus answers with whatever status is given, 0xFF included, without counting it as a
  // checksum failure.
  for (uint8_t status : {uint8_t{0xFF}, uint8_t{0xFE}}) {
    const auto before = Take();
    mouse_->SetMisbehaviour({.errorStatus = 1, .status = status});
    const Report r = Ask(0x06, 8, 8, Pattern(8, status));
    EXPECT_EQ(r[3], 0x06);
    EXPECT_EQ(r[7], status);
    EXPECT_TRUE(simtest::ChecksumHolds(r));
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(Ask(0x06, 8, 8, Pattern(8, status))[7], 0);  // only the next request
    // The repeated write took effect, so the state differs from the snapshot.
    EXPECT_NE(Take(), before);
    EXPECT_EQ(mouse_->BadChecksumCount(), 0u);
  }
}

TEST_F(SimMouseTest, ASlowAnswerIsDueLater) {
  // The answer comes 300 ms after the request: nothing within 30 ms, but within 5 s.
  mouse_->SetMisbehaviour({.answerDelayMs = 300});
  ASSERT_EQ(connection_->Write(Request(0x01), 100), HidIoStatus::Ok);
  EXPECT_TRUE(Silent(30));
  auto late = simtest::ReadCommandReport(*connection_, 5000);
  ASSERT_TRUE(late);
  EXPECT_EQ((*late)[3], 0x01);
}

TEST_F(SimMouseTest, UnplugsItselfInTheMiddleOfATransfer) {
  // The first request is answered; the second is logged, but the mouse unplugs instead of
  // answering it.
  mouse_->SetMisbehaviour({.unplugAfter = 2});
  EXPECT_EQ(Ask(0x06, 56, 0, Pattern(56, 1))[7], 0);
  // Together with the first write, 56 bytes at 0 and 39 at 56, a 95-byte transfer cut after its
  // first part.
  ASSERT_EQ(connection_->Write(Request(0x06, 39, 56, Pattern(39, 2)), 100), HidIoStatus::Ok);
  HidIoStatus status;
  // The pending read ends with Gone, not a timeout.
  EXPECT_FALSE(simtest::ReadCommandReport(*connection_, 1000, &status));
  EXPECT_EQ(status, HidIoStatus::Gone);
  EXPECT_FALSE(mouse_->IsPlugged());
  EXPECT_TRUE(backend_.Nodes().empty());
  EXPECT_EQ(mouse_->RequestCount(), 2u);
  // Later writes on the same connection also fail with Gone.
  EXPECT_EQ(connection_->Write(Request(0x01), 100), HidIoStatus::Gone);
  EXPECT_EQ(mouse_->Misbehaviour().unplugAfter, 0);
  EXPECT_EQ(mouse_->SettingsMemory()[56], SimMouse::FactorySettings()[56]);  // not carried out
}

TEST_F(SimMouseTest, AFaultCanWaitForTheMiddleOfASequence) {
  // Two requests answered well, then the third refused.
  mouse_->SetMisbehaviour({.errorStatus = 1, .startAfter = 2});
  // startAfter lets 2 requests through: 0x01 and 0x03 succeed, 0x07 is refused with 0xFF, the
  // status left at its default.
  EXPECT_EQ(Ask(0x01)[7], 0);
  EXPECT_EQ(Ask(0x03, 34, 0)[7], 0);
  EXPECT_EQ(Ask(0x07, 36, 0)[7], 0xFF);
  EXPECT_EQ(Ask(0x02)[7], 0);
  // With errorStatus spent, the whole SimMisbehaviour returns to its default, startAfter included.
  EXPECT_EQ(mouse_->Misbehaviour(), SimMisbehaviour{});

  // Out of reach: online checks say so, the commands between them are still carried out.
  mouse_->SetMisbehaviour({.outOfReach = kSimAlways, .startAfter = 1});
  // outOfReach starts only after one request: the first 0xAA still says 0xFF, the second says
  // 0x00.
  EXPECT_EQ(Ask(0xAA)[8], 0xFF);
  EXPECT_EQ(Ask(0xAA)[8], 0x00);
  EXPECT_EQ(Ask(0x01)[7], 0);
  // One begin from the first half of this test, one from just now.
  EXPECT_EQ(mouse_->BeginCount(), 2u);
  EXPECT_TRUE(mouse_->Online());  // the device's own state is untouched
  mouse_->SetMisbehaviour({});
  EXPECT_EQ(Ask(0xAA)[8], 0xFF);
}

TEST_F(SimMouseTest, TheProfileButtonSendsUsage0401OnTheConsumerCollection) {
  // The consumer collection of the same node is opened beside the command connection.
  auto consumer = backend_.Open(simtest::ConsumerPath("sim:/mouse0", SimMouse::kProductId),
                                simtest::ReadWrite());
  ASSERT_NE(consumer, nullptr);
  // Pressing the button switches the profile and queues a press and a release report with ID 3;
  // usage 0x0401 appears little-endian as 0x01, 0x04.
  ASSERT_TRUE(mouse_->PressProfileButton(3));
  EXPECT_EQ(mouse_->ActiveProfile(), 3);
  std::vector<uint8_t> report;
  // A timeout of 0 is enough because both reports are already queued.
  ASSERT_EQ(consumer->Read(report, 0), HidIoStatus::Ok);
  EXPECT_EQ(report, (std::vector<uint8_t>{0x03, 0x01, 0x04}));
  ASSERT_EQ(consumer->Read(report, 0), HidIoStatus::Ok);
  EXPECT_EQ(report, (std::vector<uint8_t>{0x03, 0x00, 0x00}));
  EXPECT_FALSE(mouse_->PressProfileButton(SimMouse::kProfileCount));

  // The keyboard LED output report is taken, not mistaken for a command.
  ASSERT_EQ(consumer->Write(std::vector<uint8_t>{0x01, 0x05}, 100), HidIoStatus::Ok);
  EXPECT_EQ(mouse_->KeyboardLeds(), 0x05);
  EXPECT_EQ(mouse_->RequestCount(), 0u);
}

}  // namespace
}  // namespace vantor
