#include <gtest/gtest.h>
#include <json/json.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <sstream>
#include <string>

namespace {

const std::string kTool = VANTOR_BINARY_DIR "/tools/hid-describe";

struct ToolRun {
  int status = -1;
  std::string out;
};

// Runs the tool with a shell command line; standard error joins standard output.
ToolRun Tool(const std::string& arguments) {
  ToolRun run;
  FILE* pipe = popen((kTool + " " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

class HidDescribe : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& content) {
    const auto path = std::filesystem::path(::testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
};

// A keyboard (report ID 1) and the vendor command collection (report ID 4) in one interface.
const std::string kTwoCollectionsHex =
    "0x05,0x01,0x09,0x06,0xA1,0x01,0x85,0x01,0x05,0x07,0x19,0xE0,0x29,0xE7,0x15,0x00,0x25,0x01,"
    "0x75,0x01,0x95,0x08,0x81,0x02,0xC0,"
    "0x06,0x1C,0xFF,0x09,0x92,0xA1,0x01,0x85,0x04,0x15,0x00,0x26,0xFF,0x00,0x75,0x08,0x95,0x3F,"
    "0x09,0x01,0x81,0x02,0x95,0x3F,0x09,0x01,0x91,0x02,0xC0";

std::string HexToRaw(const std::string& hex) {
  std::string raw;
  for (size_t i = hex.find("0x"); i != std::string::npos; i = hex.find("0x", i + 2)) {
    raw.push_back(static_cast<char>(std::stoi(hex.substr(i + 2, 2), nullptr, 16)));
  }
  return raw;
}

TEST_F(HidDescribe, HexTextAndRawBytesDescribeTheSameCollections) {
  ToolRun text = Tool(Write("hex.txt", kTwoCollectionsHex));
  ToolRun raw = Tool(Write("raw.bin", HexToRaw(kTwoCollectionsHex)));
  ASSERT_EQ(text.status, 0) << text.out;
  EXPECT_EQ(text.out, raw.out);
  EXPECT_NE(text.out.find("collection 1: usage page 0x0001, usage 0x0006, report IDs 1"),
            std::string::npos) << text.out;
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
  ASSERT_EQ(all.size(), 2u);
  const Json::Value& vendor = all[1];
  EXPECT_EQ(vendor["collection"].asInt(), 2);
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
  const std::string cases[] = {
      Write("truncated.txt", "05 01 09 02 a1 01 26"),
      Write("unbalanced.bin", HexToRaw("0x05,0x01,0xC0")),
      Write("empty.txt", ""),
      "/nonexistent/descriptor",
  };
  for (const std::string& file : cases) {
    ToolRun run = Tool(file);
    EXPECT_EQ(run.status, 2) << file;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  }
}

TEST_F(HidDescribe, ListWithDemoShowsTheSimulatedDevicesAndWhatBinds) {
  ToolRun run = Tool("--list --demo");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("sim:/mouse0#vid_1a2b&pid_2210&mi_01&col04\n"), std::string::npos);
  EXPECT_NE(run.out.find("binds row 2: mouse, command interface"), std::string::npos);
  EXPECT_NE(run.out.find("binds row 3: mouse, consumer control interface"), std::string::npos);
  EXPECT_NE(run.out.find("binds row 4: mouse pad, command interface"), std::string::npos);
  EXPECT_NE(run.out.find("binds row 5: mouse pad, consumer control interface"), std::string::npos);
  EXPECT_NE(run.out.find("sim:/mouse0#vid_1a2b&pid_2210&mi_00\n"), std::string::npos);
}

}  // namespace
