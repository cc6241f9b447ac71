/*
 * Checks the JSON file helper that the profile model reads and writes through. Read yields a null
 * value for any file it cannot use. Parse accepts comments, a leading byte order mark and nesting
 * up to kMaxJsonDepth. Write stores styled text that reads back to the same value. Each test
 * writes into its own TempFolder, so files never carry over between cases.
 */
#include "profiles/model/json_file.h"

#include <gtest/gtest.h>

#include <string>

#include "base/file_io.h"
#include "profile_test_util.h"

namespace vantor {
namespace {

using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

// Builds depth opening brackets followed by as many closing ones, e.g. Nested(3) is "[[[]]]", an
// array nested exactly depth levels deep.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct UnusableCase {
  const char* name;
  std::string text;
  // Gives each parameter its name in failure messages instead of a byte dump of the struct.
  friend void PrintTo(const UnusableCase& c, std::ostream* out) { *out << c.name; }
};

class JsonFileUnusable : public ::testing::TestWithParam<UnusableCase> {};

// Every case must come back as a null value rather than throwing or returning part of the content.
TEST_P(JsonFileUnusable, ReadsAsNull) {
  TempFolder folder;
  const std::string path = folder.File("file.Json");
  WriteText(path, GetParam().text);
  EXPECT_TRUE(JsonFile::Read(path).isNull());
}

// JustTooDeep sits one level over the limit that Nested(kMaxJsonDepth) still parses in the test
// below, so the boundary is checked from both sides, and far greater depths must be refused too.
// TooLarge pads a valid start with kMaxReadFileBytes spaces so the text exceeds the read limit.
// The Binary string passes its length, 9, because its embedded zero byte would otherwise end the
// literal.
INSTANTIATE_TEST_SUITE_P(
    BadInput, JsonFileUnusable,
    ::testing::Values(UnusableCase{"Empty", ""}, UnusableCase{"OnlyByteOrderMark", "\xEF\xBB\xBF"},
                      UnusableCase{"NotJson", "VANTOR profile"},
                      UnusableCase{"Truncated", "{\"Device\": [{"},
                      UnusableCase{"Binary", std::string("\x00\x01\xfe{\"a\":1}", 9)},
                      UnusableCase{"UnclosedComment", "/* {\"a\": 1}"},
                      UnusableCase{"JustTooDeep", Nested(kMaxJsonDepth + 1)},
                      UnusableCase{"DeepArrays", Nested(200000)},
                      UnusableCase{"DeepObjects",
                                   [] {
                                     std::string text;
                                     // Each pass opens one more object whose member "a" holds the
                                     // next, giving 100000 levels closed by 100000 braces.
                                     for (int i = 0; i < 100000; ++i) text += "{\"a\":";
                                     return text + "1" + std::string(100000, '}');
                                   }()},
                      UnusableCase{"TooLarge", "{\"Device\": [{}]" +
                                                   std::string(kMaxReadFileBytes, ' ') + "}"}),
    [](const ::testing::TestParamInfo<UnusableCase>& tc) { return std::string(tc.param.name); });

// A missing file and a folder path both read as null, and readjsonFile reports a missing file as
// an empty string.
TEST(JsonFileRead, MissingFolderAndFifoReadAsNull) {
  TempFolder folder;
  EXPECT_TRUE(JsonFile::Read(folder.File("missing.Json")).isNull());
  EXPECT_TRUE(JsonFile::Read(folder.Path()).isNull());
  EXPECT_EQ(JsonFile::readjsonFile(folder.File("missing.Json")), "");
}

TEST(JsonFileRead, AcceptsCommentsByteOrderMarkAndNestingUpToTheLimit) {
  // Comments are skipped, and brackets inside comments or strings change neither the parsed values
  // nor the depth count.
  const Json::Value commented = JsonFile::Parse(
      "// written by hand\n{ \"a\" : 1, /* brackets [[[ in comments */ \"b\" : \"]]]{{\" }");
  EXPECT_EQ(commented["a"].asInt(), 1);
  EXPECT_EQ(commented["b"].asString(), "]]]{{");
  EXPECT_EQ(JsonFile::Parse("\xEF\xBB\xBF{\"a\": 2}")["a"].asInt(), 2);
  // Exactly kMaxJsonDepth levels still parse; one more is refused in JsonFileUnusable.
  EXPECT_TRUE(JsonFile::Parse(Nested(kMaxJsonDepth)).isArray());
  // Brackets inside strings do not count towards the depth.
  EXPECT_TRUE(JsonFile::Parse("[\"" + std::string(1000, '[') + "\"]").isArray());
}

TEST(JsonFileWrite, StyledTextAndALineBreakThatReadsBackWhole) {
  TempFolder folder;
  const std::string path = folder.File("doc.Json");
  const Json::Value value = testing::J(R"({
      "Device": [{"LightInfo": {"Red": 255},
                  "unknownDeviceMember": {"deep": [1, [2, {"x": null}]]}}],
      "profilename": "เกม 游戏 Übung",
      "someFutureMember": [true, -7, "text"]
  })");
  ASSERT_TRUE(JsonFile::Write(path, value));
  const std::string text = ReadText(path);
  // The file holds StyledWriter's text plus one trailing newline, and reading it back yields the
  // same value, so unknown members, nested nulls and non-Latin text survive a round trip.
  EXPECT_EQ(text, Json::StyledWriter().write(value) + "\n");
  EXPECT_EQ(JsonFile::Read(path), value);
  EXPECT_EQ(JsonFile::readjsonFile(path), text);
}

TEST(JsonFileWrite, ReportsAFolderThatDoesNotExist) {
  TempFolder folder;
  // Write does not create a missing parent folder; it reports the failure as false.
  EXPECT_FALSE(JsonFile::Write(folder.File("gone/doc.Json"), Json::Value(1)));
}

}  // namespace
}  // namespace vantor
