// The simulated keyboard: its interfaces, its factory tables as a keyboard page meets them, every
// command it answers byte for byte, what it refuses, and the key and profile events it sends.

#include "sim/sim_keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>

#include "sim/sim_backend.h"
#include "sim_test_util.h"
#include "transport/device_identity.h"
#include "transport/report_channel.h"

namespace vantor {
namespace {

using simtest::Data;
using simtest::Request;
using Code = std::array<uint8_t, 3>;

// The factory code of each of the 126 keys a keyboard page shows, in the page's order.
constexpr std::array<Code, 126> kPageKeyCodes = {{
    {0x20, 0x00, 0x29}, {0x20, 0x00, 0x3A}, {0x20, 0x00, 0x3B}, {0x20, 0x00, 0x3C}, {0x20, 0x00, 0x3D},
    {0x20, 0x00, 0x3E}, {0x20, 0x00, 0x3F}, {0x20, 0x00, 0x40}, {0x20, 0x00, 0x41}, {0x20, 0x00, 0x42},
    {0x20, 0x00, 0x43}, {0x20, 0x00, 0x44}, {0x20, 0x00, 0x45}, {0x20, 0x00, 0x46}, {0x20, 0x00, 0x47},
    {0x20, 0x00, 0x48}, {0xA0, 0x1B, 0x00}, {0xA0, 0x24, 0x00}, {0x20, 0x00, 0x00}, {0x20, 0x00, 0x00},
    {0x20, 0x00, 0x00}, {0x20, 0x00, 0x35}, {0x20, 0x00, 0x1E}, {0x20, 0x00, 0x1F}, {0x20, 0x00, 0x20},
    {0x20, 0x00, 0x21}, {0x20, 0x00, 0x22}, {0x20, 0x00, 0x23}, {0x20, 0x00, 0x24}, {0x20, 0x00, 0x25},
    {0x20, 0x00, 0x26}, {0x20, 0x00, 0x27}, {0x20, 0x00, 0x2D}, {0x20, 0x00, 0x2E}, {0x20, 0x00, 0x2A},
    {0x20, 0x00, 0x49}, {0x20, 0x00, 0x4A}, {0x20, 0x00, 0x4B}, {0x20, 0x00, 0x53}, {0x20, 0x00, 0x54},
    {0x20, 0x00, 0x55}, {0x20, 0x00, 0x56}, {0x20, 0x00, 0x2B}, {0x20, 0x00, 0x14}, {0x20, 0x00, 0x1A},
    {0x20, 0x00, 0x08}, {0x20, 0x00, 0x15}, {0x20, 0x00, 0x17}, {0x20, 0x00, 0x1C}, {0x20, 0x00, 0x18},
    {0x20, 0x00, 0x0C}, {0x20, 0x00, 0x12}, {0x20, 0x00, 0x13}, {0x20, 0x00, 0x2F}, {0x20, 0x00, 0x30},
    {0x20, 0x00, 0x31}, {0x20, 0x00, 0x4C}, {0x20, 0x00, 0x4D}, {0x20, 0x00, 0x4E}, {0x20, 0x00, 0x5F},
    {0x20, 0x00, 0x60}, {0x20, 0x00, 0x61}, {0x20, 0x00, 0x00}, {0x20, 0x00, 0x39}, {0x20, 0x00, 0x04},
    {0x20, 0x00, 0x16}, {0x20, 0x00, 0x07}, {0x20, 0x00, 0x09}, {0x20, 0x00, 0x0A}, {0x20, 0x00, 0x0B},
    {0x20, 0x00, 0x0D}, {0x20, 0x00, 0x0E}, {0x20, 0x00, 0x0F}, {0x20, 0x00, 0x33}, {0x20, 0x00, 0x34},
    {0x20, 0x00, 0x28}, {0x20, 0x00, 0x5C}, {0x20, 0x00, 0x5D}, {0x20, 0x00, 0x5E}, {0x20, 0x00, 0x8A},
    {0x20, 0x00, 0x8B}, {0x20, 0x00, 0x90}, {0x20, 0x00, 0x91}, {0x20, 0x00, 0x88}, {0x20, 0x02, 0x00},
    {0x20, 0x00, 0x1D}, {0x20, 0x00, 0x1B}, {0x20, 0x00, 0x06}, {0x20, 0x00, 0x19}, {0x20, 0x00, 0x05},
    {0x20, 0x00, 0x11}, {0x20, 0x00, 0x10}, {0x20, 0x00, 0x36}, {0x20, 0x00, 0x37}, {0x20, 0x00, 0x38},
    {0x20, 0x20, 0x00}, {0x20, 0x00, 0x52}, {0x20, 0x00, 0x59}, {0x20, 0x00, 0x5A}, {0x20, 0x00, 0x5B},
    {0x20, 0x00, 0x87}, {0x20, 0x00, 0x89}, {0x20, 0x00, 0x64}, {0x20, 0x00, 0x85}, {0x20, 0x00, 0x00},
    {0x20, 0x01, 0x00}, {0x20, 0x08, 0x00}, {0x20, 0x04, 0x00}, {0x20, 0x00, 0x2C}, {0x20, 0x40, 0x00},
    {0xA0, 0x01, 0x00}, {0x20, 0x00, 0x65}, {0x20, 0x10, 0x00}, {0x20, 0x00, 0x50}, {0x20, 0x00, 0x51},
    {0x20, 0x00, 0x4F}, {0x20, 0x00, 0x62}, {0x20, 0x00, 0x63}, {0x20, 0x00, 0x58}, {0x20, 0x00, 0x57},
    {0xD0, 0xA2, 0x01}, {0xD0, 0xA2, 0x02}, {0xD0, 0xA2, 0x03}, {0xD0, 0xA2, 0x04}, {0xD0, 0xA2, 0x05},
    {0x20, 0x80, 0x00},
}};

// Groups the table into 3-byte codes. Whole entries only: 36 bytes give 12 entries, and any stray
// bytes past the last full entry are dropped.
std::vector<Code> Entries(const std::vector<uint8_t>& table) {
  std::vector<Code> entries(table.size() / 3);
  for (size_t e = 0; e < entries.size(); ++e) entries[e] = {table[3 * e], table[3 * e + 1], table[3 * e + 2]};
  return entries;
}

// Byte i is seed + 7 * i, wrapping at 256. This is a different step from the channel tests'
// pattern, and only the values matter here.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + 7 * i);
  return bytes;
}

constexpr size_t kEntries = SimKeyboard::kFactoryKeyEntries;
// The command-protocol path. Key events are read on the same device's path built with 3 in place
// of 4.
const std::string kCommandPath = MakeInterfacePath("sim:/keyboard0", MAKER_VENDOR_ID, kSimulatedKeyboardProductId, 1, 4);

// Where a page finds each of its keys: the first entry holding the key's code.
TEST(SimKeyboardFactory, EveryPageKeyIsFoundInAnOrderOfTheKeyboardsOwn) {
  const std::vector<Code> entries = Entries(SimKeyboard::FactoryKeyTable());
  ASSERT_EQ(entries.size(), kEntries);
  // Info byte 5 must equal the entry count, since a page sizes its key-table read from it.
  EXPECT_EQ(SimKeyboard::FactoryInfoBlock()[5], kEntries);
  EXPECT_LE(kEntries * 3, 512u);  // the bulk length a key table may have
  size_t atOwnIndex = 0;
  for (size_t key = 0; key < kPageKeyCodes.size(); ++key) {
    // std::find takes the first matching entry, as a page does. This matters for codes that occur
    // more than once in the table.
    const auto found = std::find(entries.begin(), entries.end(), kPageKeyCodes[key]);
    ASSERT_NE(found, entries.end()) << "page key " << key;
    if (static_cast<size_t>(found - entries.begin()) == key) ++atOwnIndex;
  }
  // At most two page keys may sit at the same index in the table. A lookup that assumed the page's
  // own order would then fail.
  EXPECT_LE(atOwnIndex, 2u) << "a map that took the page order would pass unnoticed";
  // At least two entries hold the same code, so a page must settle which entry it takes first.
  EXPECT_GE(std::count(entries.begin(), entries.end(), Code{0x20, 0x00, 0x00}), 2);
  // Counts non-zero entries the page does not show. At least one must exist, so the table is not
  // just the page's keys.
  const auto unknown = std::count_if(entries.begin(), entries.end(), [](const Code& c) {
    return c != Code{0, 0, 0} &&
           std::find(kPageKeyCodes.begin(), kPageKeyCodes.end(), c) == kPageKeyCodes.end();
  });
  EXPECT_GE(unknown, 1);
}

TEST(SimKeyboardFactory, LedPositionsPlaceEveryEntryOnItsOwnPositionButNotInEntryOrder) {
  const std::vector<uint8_t> positions = SimKeyboard::FactoryLedPositions();
  ASSERT_EQ(positions.size(), kEntries);
  std::vector<uint8_t> sorted = positions;
  std::sort(sorted.begin(), sorted.end());
  std::vector<uint8_t> every(kEntries);
  std::iota(every.begin(), every.end(), uint8_t{0});
  EXPECT_EQ(sorted, every);  // each position once, all inside the 3 x entries LED stream
  size_t same = 0;
  // Counts entries whose LED position equals their own index. At most two are allowed, so a frame
  // built in entry order would light the wrong keys.
  for (size_t e = 0; e < kEntries; ++e) same += positions[e] == e;
  EXPECT_LE(same, 2u);
}

class SimKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Plug returns the device's path root, which the interface paths are built from.
    ASSERT_EQ(sim->Plug(keyboard, "keyboard0"), "sim:/keyboard0");
    ASSERT_TRUE(channel.Open(kCommandPath));
  }

  // Closes the channel and, the first time, opens a raw read-write connection that is kept for
  // later calls. The hand-built request reaches the keyboard without any ReportChannel checks, so
  // out-of-range lengths and offsets can be sent. The answer must echo the command in byte 3 and
  // carry a valid checksum. A missing answer returns an all-zero report after the failed
  // expectation.
  Report Ask(uint8_t command, uint8_t length = 0, uint16_t offset = 0, std::span<const uint8_t> data = {}) {
    channel.Close();
    if (!connection) connection = sim->Open(kCommandPath, simtest::ReadWrite());
    EXPECT_NE(connection, nullptr);
    auto response = connection ? simtest::Exchange(*connection, Request(command, length, offset, data)) : std::nullopt;
    EXPECT_TRUE(response.has_value());
    Report r = response.value_or(Report{});
    EXPECT_EQ(r[3], command);
    EXPECT_TRUE(simtest::ChecksumHolds(r));
    return r;
  }

  std::shared_ptr<SimHidBackend> sim = std::make_shared<SimHidBackend>();
  std::shared_ptr<SimKeyboard> keyboard = std::make_shared<SimKeyboard>();
  ReportChannel channel{sim};
  std::shared_ptr<HidConnection> connection;
};

TEST_F(SimKeyboardTest, AnswersWhatAKeyboardPageReadsAtReady) {
  ASSERT_EQ(channel.CmdBegin(), kResultOk);
  DeviceInfoBlock info;
  ASSERT_EQ(channel.CmdReadInfo(info), kResultOk);
  EXPECT_TRUE(std::equal(info.bytes.begin(), info.bytes.end(), SimKeyboard::FactoryInfoBlock().begin()));
  ASSERT_TRUE(channel.SetBulkLength(3 * info.bytes[5]));
  std::vector<uint8_t> table(3 * kEntries);
  ASSERT_EQ(channel.CmdReadKeyTable(table.data()), kResultOk);  // seven chunks
  EXPECT_EQ(table, SimKeyboard::FactoryKeyTable());
  std::vector<uint8_t> positions(kEntries);
  // LED positions take one byte per entry, so kEntries bytes.
  ASSERT_EQ(channel.CmdReadThird(positions.data()), kResultOk);
  EXPECT_EQ(positions, SimKeyboard::FactoryLedPositions());
  ASSERT_EQ(channel.CmdEnd(), kResultOk);
  EXPECT_EQ(keyboard->BeginCount(), 1u);
  EXPECT_EQ(keyboard->EndCount(), 1u);
}

TEST_F(SimKeyboardTest, SettingsBlocksLieAtProfileTimes25) {
  ASSERT_TRUE(keyboard->SetActiveProfile(3));
  std::array<uint8_t, 1> active{};
  ASSERT_EQ(channel.CmdReadBlock(active.data(), 1, 0), kResultOk);
  EXPECT_EQ(active[0], 3);
  SimKeyboard::Block block{};
  // Keyboard blocks are 25 bytes apart, so profile 3 starts at offset 75.
  ASSERT_EQ(channel.CmdReadBlock(block.data(), block.size(), 3 * 25), kResultOk);
  EXPECT_EQ(block, SimKeyboard::FactoryBlock(3));

  // The page writes profile 0's block with byte 0 = 0, which makes profile 0 active again.
  const std::vector<uint8_t> written = [] {
    auto b = Pattern(25, 30);
    b[0] = 0;
    return b;
  }();
  ASSERT_EQ(channel.CmdWriteBlock(written.data(), written.size(), 0), kResultOk);
  // Byte 0 of the settings memory is the active profile, so writing 0 there made profile 0 active.
  EXPECT_EQ(keyboard->ActiveProfile(), 0);
  const SimKeyboard::Block stored = keyboard->ProfileBlock(0);
  EXPECT_TRUE(std::equal(written.begin(), written.end(), stored.begin()));
  EXPECT_EQ(keyboard->ProfileBlock(1), SimKeyboard::FactoryBlock(1));  // its neighbour untouched

  const auto last = Pattern(25, 90);
  // Offset 100 is profile 4, whose block ends at byte 125.
  ASSERT_EQ(channel.CmdWriteBlock(last.data(), last.size(), 4 * 25), kResultOk);
  const std::vector<uint8_t> memory = keyboard->SettingsMemory();
  EXPECT_TRUE(std::equal(last.begin(), last.end(), memory.begin() + 100));
}

TEST_F(SimKeyboardTest, KeepsTablesColoursMacrosAndFramesWhereTheCommandsPutThem) {
  ASSERT_TRUE(channel.SetBulkLength(3 * kEntries));
  std::vector<uint8_t> table = SimKeyboard::FactoryKeyTable();
  // Only entry 7's bytes change. Comparing the whole table shows the key-table write stored them
  // in place.
  table[3 * 7] = 0x70;  // a macro on entry 7
  table[3 * 7 + 1] = 0x02;
  ASSERT_EQ(channel.CmdWriteKeyTable(table.data(), 0), kResultOk);
  EXPECT_EQ(keyboard->KeyTable(), table);

  // Custom colours of group 2 start at 2 x 3 x entries.
  const auto colours = Pattern(3 * kEntries, 11);
  // Group 2 with a stride of 3 x entries. The checks that follow show groups 0, 1 and 3 onward all
  // remain zero.
  ASSERT_EQ(channel.CmdWriteIndexed(colours.data(), colours.size(), 2, 3 * kEntries), kResultOk);
  const std::vector<uint8_t> memory = keyboard->CustomColours();
  ASSERT_EQ(memory.size(), SimKeyboard::kColourGroups * 3 * kEntries);
  EXPECT_TRUE(std::equal(colours.begin(), colours.end(), memory.begin() + 2 * 3 * kEntries));
  EXPECT_TRUE(std::all_of(memory.begin(), memory.begin() + 2 * 3 * kEntries, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(memory.begin() + 3 * 3 * kEntries, memory.end(), [](uint8_t b) { return b == 0; }));

  const auto image = Pattern(300, 5);
  ASSERT_EQ(channel.CmdWriteMacros(image.data(), image.size()), kResultOk);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), keyboard->MacroMemory().begin()));
  EXPECT_EQ(keyboard->MacroMemory().size(), 128u * SimKeyboard::kFactoryMacroUnits);

  const auto frame = Pattern(3 * kEntries, 200);
  ASSERT_EQ(channel.CmdStreamLight(frame.data(), frame.size()), kResultOk);
  EXPECT_EQ(keyboard->LastLedFrame(), frame);
  const auto history = keyboard->RecentLedFrames();
  // However many chunks the frame took, the history holds a single frame.
  ASSERT_EQ(history.size(), 1u);  // one frame, however many chunks it took
  EXPECT_EQ(history[0].frame, frame);

  EXPECT_EQ(keyboard->StartLightingCount(), 0u);
  // Each call counts one start, so two calls give 2 and repeats are not merged.
  ASSERT_EQ(channel.CmdCommand1C(), kResultOk);
  ASSERT_EQ(channel.CmdCommand1C(), kResultOk);
  EXPECT_EQ(keyboard->StartLightingCount(), 2u);
}

TEST_F(SimKeyboardTest, RefusesWhatLiesOutsideItsMemoryAndChangesNothing) {
  struct Case {
    uint8_t command, length;
    uint16_t offset;
  };
  const uint16_t colourEnd = SimKeyboard::kColourGroups * 3 * kEntries;
  // Each case reaches one byte or more past a memory's end. For example, {0x05, 26, 100} ends at
  // byte 126 of a 125-byte settings memory, {0x06, 2, 124} crosses that end by one byte, and
  // {0x03, 35, 0} asks one byte more than the 34-byte information read.
  const Case cases[] = {
      {0x05, 1, 125},           {0x05, 26, 100},   {0x05, 57, 0},           {0x06, 1, 125},
      {0x06, 2, 124},           {0x06, 57, 0},     {0x07, 1, 3 * kEntries}, {0x09, 2, 3 * kEntries - 1},
      {0x1B, 1, kEntries},      {0x1B, 56, 100},   {0x0B, 1, colourEnd},    {0x0B, 56, colourEnd - 55},
      {0x15, 1, 128 * 32},      {0x12, 1, 3 * kEntries}, {0x17, 1, 0},      {0x03, 35, 0},
  };
  const auto settings = keyboard->SettingsMemory();
  const auto table = keyboard->KeyTable();
  const auto colours = keyboard->CustomColours();
  const auto macros = keyboard->MacroMemory();
  for (const Case& c : cases) {
    // Byte 7 carries the status, which is 0xFE for each refusal. The 56 data bytes are sent
    // whatever the request's length.
    EXPECT_EQ(Ask(c.command, c.length, c.offset, Pattern(56, 9))[7], 0xFE)
        << "command " << int(c.command) << " length " << int(c.length) << " offset " << c.offset;
  }
  EXPECT_EQ(keyboard->SettingsMemory(), settings);
  EXPECT_EQ(keyboard->KeyTable(), table);
  EXPECT_EQ(keyboard->CustomColours(), colours);
  EXPECT_EQ(keyboard->MacroMemory(), macros);
  // None of the refused requests may count as an LED stream.
  EXPECT_EQ(keyboard->LedStreamCount(), 0u);
}

// A smaller key table shrinks what follows the entry count: LED positions, and the colour groups
// whose stride is 3 x entries.
TEST_F(SimKeyboardTest, ATableOfOtherSizeMovesTheColourGroups) {
  // A 30-byte table gives 10 entries. The entry count in info byte 5, the LED positions and the
  // colour stride all follow it.
  ASSERT_TRUE(keyboard->SetKeyTable(Pattern(30, 1)));
  EXPECT_EQ(keyboard->InfoBlock()[5], 10);
  EXPECT_EQ(keyboard->LedPositions().size(), 10u);
  const std::array<uint8_t, 3> red = {255, 0, 0};
  // With the stride now 30, group 1 starts at 30 and entry 1 of that group at 33. The status byte
  // 0 means the write was accepted.
  EXPECT_EQ(Ask(0x0B, 3, 1 * 30 + 3, red)[7], 0);
  const auto colours = keyboard->CustomColours();
  ASSERT_EQ(colours.size(), SimKeyboard::kColourGroups * 30);
  EXPECT_EQ(colours[33], 255);
  // Offset 150 is the start of group 5, which is refused.
  EXPECT_EQ(Ask(0x0B, 1, 5 * 30)[7], 0xFE);
  // 31 bytes is not a whole number of 3-byte entries. Likewise, 11 positions do not match the 10
  // entries.
  EXPECT_FALSE(keyboard->SetKeyTable(Pattern(31, 1)));
  EXPECT_FALSE(keyboard->SetLedPositions(Pattern(11, 0)));
}

// Key presses and the profile button arrive on the consumer-control collection as a usage and
// then 0, the way the page's event channel reads them.
TEST_F(SimKeyboardTest, KeysAndTheProfileButtonSendTheirUsages) {
  channel.Close();
  // The consumer-control path, built with 3 where the command path has 4.
  connection = sim->Open(MakeInterfacePath("sim:/keyboard0", MAKER_VENDOR_ID, kSimulatedKeyboardProductId, 1, 3),
                         simtest::ReadWrite());
  ASSERT_NE(connection, nullptr);
  struct Case {
    const char* what;
    std::function<bool()> act;
    uint16_t usage;
  };
  // Presses send 0x0500 plus the entry and releases 0x0600 plus the entry, so releasing entry 42
  // sends 0x062A. The profile button sends 0x0401 and also changes the active profile.
  const Case cases[] = {
      {"press entry 0", [&] { return keyboard->PressKey(0); }, 0x0500},
      {"release entry 0", [&] { return keyboard->ReleaseKey(0); }, 0x0600},
      {"press the last entry", [&] { return keyboard->PressKey(kEntries - 1); }, 0x0500 + kEntries - 1},
      {"release entry 42", [&] { return keyboard->ReleaseKey(42); }, 0x0600 + 42},
      {"profile button", [&] { return keyboard->PressProfileButton(2); }, 0x0401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.act());
    std::vector<uint8_t> report;
    // A time-out of 0 means each report must already be queued when the action returns.
    ASSERT_EQ(connection->Read(report, 0), HidIoStatus::Ok);
    // The report ID comes first, then the usage low byte first: 0x062A is sent as 0x2A, 0x06.
    EXPECT_EQ(report, (std::vector<uint8_t>{0x03, static_cast<uint8_t>(c.usage & 0xFF), static_cast<uint8_t>(c.usage >> 8)}));
    // Every usage is followed by a zero report.
    ASSERT_EQ(connection->Read(report, 0), HidIoStatus::Ok);
    EXPECT_EQ(report, (std::vector<uint8_t>{0x03, 0x00, 0x00}));
  }
  EXPECT_EQ(keyboard->ActiveProfile(), 2);

  // Entries the key table does not have and profiles the keyboard does not keep send nothing.
  EXPECT_FALSE(keyboard->PressKey(kEntries));
  EXPECT_FALSE(keyboard->ReleaseKey(255));
  EXPECT_FALSE(keyboard->PressProfileButton(SimKeyboard::kProfileCount));
  EXPECT_EQ(keyboard->ActiveProfile(), 2);
  std::vector<uint8_t> report;
  // Nothing is left queued, so the refused actions sent no reports.
  EXPECT_EQ(connection->Read(report, 0), HidIoStatus::TimedOut);

  ASSERT_TRUE(sim->Unplug("keyboard0"));
  // Once unplugged, the keyboard refuses key presses.
  EXPECT_FALSE(keyboard->PressKey(0));
}

}  // namespace
}  // namespace vantor
