/*
 * Runs the hid-describe tool as a child process and checks its text output and exit status.
 * Descriptors are given as hex text or raw bytes, with --json for structured output, --list --demo
 * for the simulated devices and --events for decoding a recording of reports; bad input must give
 * status 2 and a single line. SimRecording plugs a simulated mouse, captures reports from one
 * interface and writes its descriptor and an N:/I:/R:/E: recording, so the tool decodes what the
 * simulator really sends. Files go in a folder named after the process ID, removed after each
 * test.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "sim/sim_backend.h"
#include "sim/sim_mouse.h"
#include "transport/device_identity.h"
#include "transport/report_channel.h"

namespace {

using namespace vantor;

// VANTOR_BINARY_DIR is a string literal from the build, joined to the rest.
const std::string kTool = VANTOR_BINARY_DIR "/tools/hid-describe";

// status stays -1 when popen fails or the tool did not exit normally.
struct ToolRun {
  int status = -1;
  std::string out;
};

// Runs the tool with a shell command line; standard error joins standard output.
ToolRun Tool(const std::string& arguments) {
  ToolRun run;
  // The arguments reach a shell unquoted, so file names must not need quoting.
  FILE* pipe = popen((kTool + " " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int raw = pclose(pipe);
  // WEXITSTATUS holds only for a normal exit; a signal gives -1.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

class HidDescribe : public ::testing::Test {
 protected:
  // Files of this test process alone: ctest runs the tests of this file side by side.
  std::string Write(const std::string& name, const std::string& content) {
    const auto folder = std::filesystem::path(::testing::TempDir()) / ("hid-describe-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto path = folder / name;
    // Binary mode keeps bytes such as 0x0A as they are; the temporary stream closes at the end of
    // the statement, so the file is complete before the tool reads it.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  void TearDown() override {
    // The error_code form keeps remove_all from throwing when the folder is missing.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(::testing::TempDir()) / ("hid-describe-" + std::to_string(::getpid())),
                                ignored);
  }
};

// A keyboard (report ID 1) and the vendor command collection (report ID 4) in one interface.
const std::string kTwoCollectionsHex =
    "0x05,0x01,0x09,0x06,0xA1,0x01,0x85,0x01,0x05,0x07,0x19,0xE0,0x29,0xE7,0x15,0x00,0x25,0x01,"
    "0x75,0x01,0x95,0x08,0x81,0x02,0xC0,"
    "0x06,0x1C,0xFF,0x09,0x92,0xA1,0x01,0x85,0x04,0x15,0x00,0x26,0xFF,0x00,0x75,0x08,0x95,0x3F,"
    "0x09,0x01,0x81,0x02,0x95,0x3F,0x09,0x01,0x91,0x02,0xC0";

// Takes the two characters after each "0x" as one hex byte, skipping commas and anything else:
// "0x05,0x01" gives bytes 0x05 and 0x01.
std::string HexToRaw(const std::string& hex) {
  std::string raw;
  for (size_t i = hex.find("0x"); i != std::string::npos; i = hex.find("0x", i + 2)) {
    raw.push_back(static_cast<char>(std::stoi(hex.substr(i + 2, 2), nullptr, 16)));
  }
  return raw;
}

TEST_F(HidDescribe, HexTextAndRawBytesDescribeTheSameCollections) {
  // The tool gets only a path and must tell hex text from raw bytes itself; both must print the
  // same output.
  ToolRun text = Tool(Write("hex.txt", kTwoCollectionsHex));
  ToolRun raw = Tool(Write("raw.bin", HexToRaw(kTwoCollectionsHex)));
  ASSERT_EQ(text.status, 0) << text.out;
  EXPECT_EQ(text.out, raw.out);
  EXPECT_NE(text.out.find("collection 1: usage page 0x0001, usage 0x0006, report IDs 1"),
            std::string::npos) << text.out;
  // 63 fields of 8 bits plus the report ID byte make the input and output lengths 64.
  EXPECT_NE(text.out.find("collection 2: usage page 0xff1c, usage 0x0092, report IDs 4, input 64, "
                          "output 64, feature 0"),
            std::string::npos) << text.out;
}

TEST_F(HidDescribe, JsonHasOneObjectPerCollectionWithIntegerFields) {
  ToolRun run = Tool("--json " + Write("hex.txt", kTwoCollectionsHex));
  ASSERT_EQ(run.status, 0) << run.out;
  Json::Value all;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(run.out);
  ASSERT_TRUE(Json::parseFromStream(builder, in, &all, &errors)) << errors;
  ASSERT_TRUE(all.isArray());
  // One array element per collection in descriptor order, so index 1 is the vendor collection.
  ASSERT_EQ(all.size(), 2u);
  const Json::Value& vendor = all[1];
  EXPECT_EQ(vendor["collection"].asInt(), 2);
  // isInt rules out a usage page printed as a hex string.
  EXPECT_TRUE(vendor["usage_page"].isInt());
  EXPECT_EQ(vendor["usage_page"].asInt(), 0xFF1C);
  EXPECT_EQ(vendor["usage"].asInt(), 0x92);
  ASSERT_TRUE(vendor["report_ids"].isArray());
  EXPECT_EQ(vendor["report_ids"][0].asInt(), 4);
  EXPECT_EQ(vendor["input_length"].asInt(), 64);
  EXPECT_EQ(vendor["output_length"].asInt(), 64);
  EXPECT_EQ(vendor["feature_length"].asInt(), 0);
}

TEST_F(HidDescribe, BadInputGivesOneLineAndStatusTwo) {
  // A hex text cut off inside an item, an End Collection with nothing open, an empty file and a
  // missing file.
  const std::string cases[] = {
      Write("truncated.txt", "05 01 09 02 a1 01 26"),
      Write("unbalanced.bin", HexToRaw("0x05,0x01,0xC0")),
      Write("empty.txt", ""),
      "/nonexistent/descriptor",
  };
  for (const std::string& file : cases) {
    ToolRun run = Tool(file);
    EXPECT_EQ(run.status, 2) << file;
    // Exactly one newline: the error line and nothing else.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  }
}

TEST_F(HidDescribe, ListWithDemoShowsTheSimulatedDevicesAndWhatBinds) {
  ToolRun run = Tool("--list --demo");
  ASSERT_EQ(run.status, 0) << run.out;
  // Paths take the form node#vid_xxxx&pid_xxxx&mi_xx, with &colxx added for a collection; mi_00 of
  // the mouse carries none.
  EXPECT_NE(run.out.find("sim:/mouse0#vid_1a2b&pid_2210&mi_01&col04\n"), std::string::npos);
  EXPECT_NE(run.out.find("binds row 2: mouse, command interface"), std::string::npos);
  EXPECT_NE(run.out.find("binds row 3: mouse, consumer control interface"), std::string::npos);
  EXPECT_NE(run.out.find("binds row 4: mouse pad, command interface"), std::string::npos);
  EXPECT_NE(run.out.find("binds row 5: mouse pad, consumer control interface"), std::string::npos);
  EXPECT_NE(run.out.find("sim:/mouse0#vid_1a2b&pid_2210&mi_00\n"), std::string::npos);
  EXPECT_NE(run.out.find("sim:/headset0#vid_1a2b&pid_6533&mi_03\n"), std::string::npos);
  EXPECT_NE(run.out.find("binds row 7: headset, command interface (a row for simulated devices only)"),
            std::string::npos);
}

// Lowercase two-digit bytes separated by single spaces with none trailing; two digits and the
// terminator fit in byte[4].
std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string text;
  char byte[4];
  for (uint8_t b : bytes) {
    std::snprintf(byte, sizeof byte, "%02x", b);
    text += (text.empty() ? "" : " ") + std::string(byte);
  }
  return text;
}

// Every line, the last included, ends in a newline, as the tool's output does.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// The simulated mouse plugged in, and a recorder on one of its interfaces that writes what it
// reads as a HID recorder does.
class SimRecording : public HidDescribe {
 protected:
  void SetUp() override {
    ASSERT_FALSE(backend->Plug(mouse, "mouse0").empty());
  }

  std::shared_ptr<HidConnection> OpenInterface(uint16_t number) {
    // Interface 0 gets collection number 0, any other interface 4.
    const std::string path =
        MakeInterfacePath("sim:/mouse0", MAKER_VENDOR_ID, 0x2210, number, number == 0 ? 0 : 4);
    std::string error;
    auto connection = backend->Open(path, HidAccess{true, true, true, false}, &error);
    EXPECT_TRUE(connection) << error;
    return connection;
  }

  // Reads count reports, 10 ms apart in the recording, and keeps them.
  void Capture(HidConnection& connection, int count) {
    for (int i = 0; i < count; ++i) {
      std::vector<uint8_t> report;
      ASSERT_EQ(connection.Read(report, 1000), HidIoStatus::Ok);
      captured.push_back(report);
    }
  }

  // Ten milliseconds per index: index 2 gives "0.020000", index 150 gives "1.500000".
  static std::string Time(size_t index) {
    char text[32];
    std::snprintf(text, sizeof text, "%zu.%06zu", index / 100, index % 100 * 10000);
    return text;
  }

  // The descriptor file and the recording file of what was captured.
  std::pair<std::string, std::string> Files(HidConnection& connection) {
    // The header names the device and gives the descriptor as a length and hex bytes; each
    // captured report follows as an E: line with time, length and bytes.
    const std::vector<uint8_t>& descriptor = connection.ReportDescriptor();
    std::string recording = "# simulated mouse\nN: Simulated mouse\nI: 3 1a2b 2210\nR: " +
                            std::to_string(descriptor.size()) + " " + HexBytes(descriptor) + "\n";
    for (size_t i = 0; i < captured.size(); ++i) {
      recording += "E: " + Time(i) + " " + std::to_string(captured[i].size()) + " " +
                   HexBytes(captured[i]) + "\n";
    }
    // Both land in the per-process folder; the descriptor file holds the raw bytes.
    return {Write("descriptor.bin", std::string(descriptor.begin(), descriptor.end())),
            Write("recording.txt", recording)};
  }

  std::shared_ptr<SimHidBackend> backend = std::make_shared<SimHidBackend>();
  std::shared_ptr<SimMouse> mouse = std::make_shared<SimMouse>();
  std::vector<std::vector<uint8_t>> captured;
};

TEST_F(SimRecording, ProfileButtonAndCommandAnswerAreDecodedAsTheListenerDecodesThem) {
  auto connection = OpenInterface(1);
  ASSERT_TRUE(connection);
  ASSERT_TRUE(mouse->PressProfileButton(2));  // usage 0x0401 pressed, then released
  const Report request = BuildRequest(Command::CheckOnline);
  ASSERT_EQ(connection->Write(request, 1000), HidIoStatus::Ok);
  Capture(*connection, 3);
  // The command answer is the full 64-byte report, after the two 3-byte consumer reports.
  ASSERT_EQ(captured[2].size(), 64u);

  auto [descriptor, recording] = Files(*connection);
  // The single value printed for the command collection is byte 1 of the answer, its checksum low
  // byte, so the expected text reads it from the capture.
  ToolRun run = Tool(descriptor + " --events " + recording);
  ASSERT_EQ(run.status, 0) << run.out;
  // The command collection has one usage for its 63 bytes: one value, the first data byte.
  EXPECT_EQ(run.out,
            Lines({"0.000000 report ID 3, collection 3 (0x000c:0x0001): pressed 0x000c:0x0401",
                   "0.010000 report ID 3, collection 3 (0x000c:0x0001): pressed none",
                   "0.020000 report ID 4, collection 4 (0xff1c:0x0092): pressed none; values "
                   "0xff1c:0x0093=" + std::to_string(captured[2][1])}));
}

TEST_F(SimRecording, BootMouseWithoutReportIdsGivesButtonsAndSignedValues) {
  auto connection = OpenInterface(0);
  ASSERT_TRUE(connection);
  // Buttons 1 and 3, X +16, Y -16 (16 bits each), wheel +1.
  const std::vector<uint8_t> movement = {0x05, 0x10, 0x00, 0xF0, 0xFF, 0x01};
  ASSERT_TRUE(mouse->EmitInput(0, movement));
  Capture(*connection, 1);
  ASSERT_EQ(captured[0], movement);

  auto [descriptor, recording] = Files(*connection);
  ToolRun run = Tool(descriptor + " --events " + recording);
  // Interface 0 reports carry no ID, so the tool prints "report ID none" and byte 0 is already the
  // buttons byte.
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, Lines({"0.000000 report ID none, collection 1 (0x0001:0x0002): pressed "
                            "0x0009:0x0001 0x0009:0x0003; values 0x0001:0x0030=16 "
                            "0x0001:0x0031=-16 0x0001:0x0038=1"}));
}

// A report that cannot be decoded gets a line saying why; the reports around it are decoded.
TEST_F(SimRecording, ProblemReportsGetALineOfTheirOwn) {
  auto connection = OpenInterface(1);
  ASSERT_TRUE(connection);
  // Only the descriptor file is kept; each case writes its own recording.
  const auto descriptor = Files(*connection).first;
  struct {
    const char* name;
    std::string event;  // after "E: 0.500000 "
    std::string says;
  } cases[] = {
      {"truncated", "2 03 01",
       "line 3: report ID 3, collection 3 (0x000c:0x0001): truncated, 2 of 3 bytes"},
      {"unknown report ID", "3 09 01 04",
       "line 3: report ID 9 is not an input report of the descriptor (input report IDs: 1 2 3 "
       "4)"},
      {"empty", "0", "line 3: empty report"},
      {"longer than the report", "4 03 01 04 77",
       "report ID 3, collection 3 (0x000c:0x0001): pressed 0x000c:0x0401; 1 bytes past the "
       "report's 3 ignored"},
  };
  for (const auto& c : cases) {
    const std::string recording =
        Write("problem.txt", "E: 0.000000 3 03 e9 00\n# between\nE: 0.500000 " + c.event +
                                 "\nE: 1.000000 3 03 00 00\n");
    ToolRun run = Tool(descriptor + " --events " + recording);
    // Problem reports do not change the exit status.
    EXPECT_EQ(run.status, 0) << c.name << "\n" << run.out;
    EXPECT_NE(run.out.find("0.000000 report ID 3, collection 3 (0x000c:0x0001): pressed "
                           "0x000c:0x00e9\n0.500000 " + c.says),
              std::string::npos)
        << c.name << "\n" << run.out;
    EXPECT_NE(run.out.find("\n1.000000 report ID 3, collection 3 (0x000c:0x0001): pressed none\n"),
              std::string::npos)
        << c.name << "\n" << run.out;
  }
}

// A malformed "E:" line stops the tool before any output, naming the file and the line.
TEST_F(HidDescribe, MalformedEventLineIsAnErrorWithItsLineNumber) {
  const std::string descriptor = Write("descriptor.txt", kTwoCollectionsHex);
  const char* lines[] = {
      "E: 0.1 3 01 02",           // fewer bytes than it says
      "E: 0.1 1 01 02",           // more bytes than it says
      "E: 0.1",                   // no length
      "E:",                       // nothing
      "E: soon 1 01",             // not a time
      "E: 1.2.3 1 01",            // not a time either
      "E: 0.1 -1 01",             // not a count
      "E: 0.1 2 01 zz",           // not hex
      "E: 0.1 2 01 102",          // more than a byte
      "E: 0.1 99999 01",          // longer than any report
  };
  for (const char* line : lines) {
    const std::string recording =
        Write("bad.txt", std::string("# comment\nE: 0.0 2 01 02\nN: name\n") + line + "\n");
    ToolRun run = Tool(descriptor + " --events " + recording);
    EXPECT_EQ(run.status, 2) << line;
    // rfind at position 0 checks that the output starts with the file name and line number, with
    // nothing before them.
    EXPECT_EQ(run.out.rfind("hid-describe: " + recording + ":4: malformed event line: ", 0), 0u)
        << line << "\n" << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << line << "\n" << run.out;
  }
}

TEST_F(HidDescribe, EventsNeedADescriptorAndARecordingWithReports) {
  const std::string descriptor = Write("descriptor.txt", kTwoCollectionsHex);
  const std::string noEvents = Write("no-events.txt", "# nothing recorded\nN: name\n");
  const std::string oneEvent = Write("one-event.txt", "E: 0.0 2 01 02\n");
  // No E: lines, a missing recording, --events without a descriptor, --json together with
  // --events, and --events with no file after it.
  const std::string cases[] = {
      descriptor + " --events " + noEvents,
      descriptor + " --events /nonexistent/recording",
      "--events " + oneEvent,
      "--json " + descriptor + " --events " + oneEvent,
      descriptor + " --events",
  };
  for (const std::string& arguments : cases) {
    ToolRun run = Tool(arguments);
    EXPECT_EQ(run.status, 2) << arguments << "\n" << run.out;
  }
}

// What the kernel skips is skipped here too, and said.
TEST_F(HidDescribe, SkippedItemsAreNoted) {
  // The keyboard and vendor collections with a zero-width padding field in the keyboard and a
  // zero byte after the last End Collection.
  std::string hex = kTwoCollectionsHex;
  const std::string modifiers = "0x81,0x02,";
  // The keyboard's first Input item ends after 24 bytes, so the inserted zero-size Input item
  // starts at byte 28, after its two 2-byte items.
  hex.insert(hex.find(modifiers) + modifiers.size(), "0x75,0x00,0x95,0x03,0x81,0x03,");
  // The string ends without a comma, so one is added; the original 54 bytes plus 6 inserted put
  // this zero byte at 60.
  hex += ",0x00";
  ToolRun run = Tool(Write("noted.txt", hex));
  ASSERT_EQ(run.status, 0) << run.out;
  // input 2 is the report ID byte plus 8 one-bit modifiers; the zero-size field adds nothing.
  EXPECT_NE(run.out.find("collection 1: usage page 0x0001, usage 0x0006, report IDs 1, input 2,"),
            std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nnote: skipped a field of report size 0 at byte 28\n"
                         "note: skipped an unknown main item (tag 0x0) at byte 60\n"),
            std::string::npos) << run.out;

  // Data byte 0x05 sets bits 0 and 2, the usages 0xE0 and 0xE2 of the range starting at 0xE0; the
  // time is printed as written, "0.0".
  const std::string recording = Write("noted-events.txt", "E: 0.0 2 01 05\n");
  run = Tool(Write("noted.txt", hex) + " --events " + recording);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("note: skipped a field of report size 0 at byte 28\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("0.0 report ID 1, collection 1 (0x0001:0x0006): pressed 0x0007:0x00e0 "
                         "0x0007:0x00e2\n"),
            std::string::npos) << run.out;
}

}  // namespace
