/*
 * Checks the folder helpers against temporary HOME and XDG_DATA_HOME folders, so results do not
 * depend on the machine running them. The application data folder follows XDG_DATA_HOME only when
 * it is absolute. Otherwise it falls back to HOME/.local/share. The Path form of the user data
 * folder only names a folder, while the plain form also creates it. The program folder can be set
 * or derived from the running executable, and file names are sorted into plain or not.
 */
#include "base/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "profiles/model/profile_test_util.h"

namespace vantor {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

// Every expected folder ends in the application name and a slash, so results are compared as
// strings ending in "/".
const std::string kAppFolder = std::string(kApplicationName) + "/";

TEST(Folders, ApplicationDataFolderFollowsXdgDataHome) {
  TempFolder home;
  TempFolder data;
  ScopedEnv homeEnv("HOME", home.Path());
  struct Case {
    std::optional<std::string> xdg;
    std::string expected;
  };
  // An absolute value is used with a slash added when missing, as with "no-slash". Unset, empty
  // and relative values all fall back to HOME plus ".local/share/".
  const Case cases[] = {
      {data.Path(), data.Path() + kAppFolder},
      {data.File("no-slash"), data.File("no-slash") + "/" + kAppFolder},
      {std::nullopt, home.Path() + ".local/share/" + kAppFolder},
      {"", home.Path() + ".local/share/" + kAppFolder},
      {"relative/data", home.Path() + ".local/share/" + kAppFolder},  // not absolute: ignored
  };
  for (const Case& c : cases) {
    // A nullopt case leaves the variable unset, which is how the failure message labels it.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(ApplicationDataFolderPath(), c.expected) << c.xdg.value_or("(unset)");
  }
}

TEST(Folders, UserDataFolderCreatesBothLevelsWhenAsked) {
  TempFolder data;
  ScopedEnv xdg("XDG_DATA_HOME", data.Path());
  const std::string expected = data.Path() + kAppFolder + "MousePad/";

  EXPECT_EQ(UserDataFolderPath("MousePad"), expected);
  // Only the application level is checked: if it does not exist, neither can the MousePad folder
  // below it.
  EXPECT_FALSE(std::filesystem::exists(data.Path() + kAppFolder)) << "the Path form only names";

  EXPECT_EQ(UserDataFolder("MousePad"), expected);
  EXPECT_TRUE(std::filesystem::is_directory(expected));
  // Removing both levels and asking again shows that each call creates whatever is missing.
  std::filesystem::remove_all(data.Path() + kAppFolder);
  EXPECT_EQ(UserDataFolder("MousePad"), expected);
  EXPECT_TRUE(std::filesystem::is_directory(expected)) << "made again on every request";
}

TEST(Folders, ProgramFolderCanBeSetAndDefaultDataIsBelowIt) {
  // A set folder gains a trailing slash, and DefaultDataFolder is built below it. An empty value
  // goes back to the derived folder.
  SetProgramFolder("/opt/vantor");
  EXPECT_EQ(ProgramFolder(), "/opt/vantor/");
  EXPECT_EQ(DefaultDataFolder(), "/opt/vantor/DefaultData/");
  SetProgramFolder("");
  // The test program's folder has no skin/, so the installed layout is assumed.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  // For an executable at /usr/bin/x the expected folder is /usr/share/<install name>/.
  EXPECT_EQ(ProgramFolder(),
            (exe.parent_path().parent_path() / "share" / kInstallFolderName).string() + "/");
}

TEST(Folders, OnlyPlainFileNamesAreAccepted) {
  struct Case {
    std::string name;
    bool plain;
  };
  // Accepted names may hold digits, spaces, braces and non-ASCII text. Refused are empty and dot
  // names, any "..", either kind of separator, a drive path, an embedded NUL (the string is built
  // with an explicit length of 3 so it keeps the NUL), a newline and a 201-character name.
  const Case cases[] = {
      {"2024_03_07_15_04_09_321", true},
      {"My effect {1}", true},
      {"效果", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../2024", false},
      {"a..b", false},
      {"sub/name", false},
      {"/etc/passwd", false},
      {"C:\\Users\\x", false},
      {std::string("a\0b", 3), false},
      {"line\nbreak", false},
      {std::string(201, 'x'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
}

}  // namespace
}  // namespace vantor
