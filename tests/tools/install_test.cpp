// Installs the build tree into a temporary prefix with `cmake --install` and checks that the
// installed program would find everything where it looks for it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/folders.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;

const fs::path kBinaryDir = VANTOR_BINARY_DIR;
const fs::path kSourceDir = VANTOR_SOURCE_DIR;
// Where the build puts the program and assembles its data, laid out as an installed program
// folder.
const fs::path kBuiltProgramDir = kBinaryDir / "bin";
constexpr const char* kProgram = "vantor-t518";
const char* const kDataFolders[] = {"skin", "DefaultData", "Font"};

struct ProgramRun {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string output;  // standard output and standard error
};

// Runs a program without a shell.
ProgramRun RunProgram(const std::vector<std::string>& argv) {
  ProgramRun run;
  int out[2];
  if (::pipe(out) != 0) return run;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      run.output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(out[0]);
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The cmake that configured the build tree, so that the install runs with the same version.
std::string CMakeOfBuildTree() {
  std::istringstream cache(ReadAll(kBinaryDir / "CMakeCache.txt"));
  constexpr std::string_view kKey = "CMAKE_COMMAND:INTERNAL=";
  for (std::string line; std::getline(cache, line);) {
    if (line.starts_with(kKey)) return line.substr(kKey.size());
  }
  return "cmake";
}

// The value of key in the [Desktop Entry] group of a desktop entry, or empty.
std::string DesktopValue(const std::string& entry, const std::string& key) {
  std::istringstream lines(entry);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
  }
  return {};
}

bool IsExecutableFile(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0 &&
         (st.st_mode & S_IXOTH) != 0;
}

// One install for the whole suite; each test reads the installed tree.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The program and its data come from other targets; until they are built there is nothing
    // to install.
    if (!fs::exists(kBuiltProgramDir / kProgram)) {
      skipReason = "the program " + (kBuiltProgramDir / kProgram).string() + " is not built yet";
      return;
    }
    if (!fs::exists(kBuiltProgramDir / "skin/res.xml")) {
      skipReason = "the skin is not assembled in " + kBuiltProgramDir.string() +
                   " yet (target program_data)";
      return;
    }
    prefix = fs::path(::testing::TempDir()) / ("vantor-install." + std::to_string(::getpid()));
    fs::remove_all(prefix);
    install = RunProgram(
        {CMakeOfBuildTree(), "--install", kBinaryDir.string(), "--prefix", prefix.string()});
  }
  static void TearDownTestSuite() {
    if (!prefix.empty()) fs::remove_all(prefix);
  }

  void SetUp() override {
    if (!skipReason.empty()) GTEST_SKIP() << skipReason;
    ASSERT_EQ(install.status, 0) << install.output;
  }

  static fs::path DataFolder() { return prefix / "share" / kInstallFolderName; }

  static inline std::string skipReason;
  static inline fs::path prefix;
  static inline ProgramRun install;
};

TEST_F(Installed, EveryPieceIsInItsPlace) {
  struct Piece {
    fs::path path;
    bool executable;
  };
  const Piece pieces[] = {
      {prefix / "bin" / kProgram, true},
      {DataFolder() / "skin/res.xml", false},
      {DataFolder() / "DefaultData/Language.config", false},
      {prefix / "share/applications/vantor-t518.desktop", false},
      {prefix / "share/icons/hicolor/scalable/apps/vantor-t518.svg", false},
      {prefix / "lib/udev/rules.d/70-vantor-t518.rules", false},
  };
  for (const Piece& piece : pieces) {
    SCOPED_TRACE(piece.path.string());
    EXPECT_TRUE(fs::is_regular_file(piece.path));
    if (piece.executable) {
      EXPECT_TRUE(IsExecutableFile(piece.path));
    }
  }
}

// Every file of the data the build assembled is installed, none cut short.
TEST_F(Installed, DataFoldersAreCopiedWhole) {
  for (const char* folder : kDataFolders) {
    SCOPED_TRACE(folder);
    const fs::path from = kBuiltProgramDir / folder;
    ASSERT_TRUE(fs::is_directory(from));
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      const fs::path to = DataFolder() / folder / fs::relative(entry.path(), from);
      ASSERT_TRUE(fs::is_regular_file(to)) << to;
      EXPECT_EQ(fs::file_size(to), entry.file_size()) << to;
    }
    EXPECT_GT(files, 0u) << "nothing assembled in " << from;
  }
}

TEST_F(Installed, PackagingFilesAreInstalledUnchanged) {
  const std::pair<fs::path, fs::path> files[] = {
      {kSourceDir / "packaging/vantor-t518.desktop",
       prefix / "share/applications/vantor-t518.desktop"},
      {kSourceDir / "packaging/vantor-t518.svg",
       prefix / "share/icons/hicolor/scalable/apps/vantor-t518.svg"},
      {kSourceDir / "packaging/70-vantor-t518.rules",
       prefix / "lib/udev/rules.d/70-vantor-t518.rules"},
  };
  for (const auto& [source, installed] : files) {
    SCOPED_TRACE(installed.string());
    EXPECT_EQ(ReadAll(installed), ReadAll(source));
  }
}

// ProgramFolder() answers from /proc/self/exe, which a test cannot point at the installed
// program, so the layout its search relies on is checked instead: the executable's folder holds
// no skin/ (else it would be taken as the program folder), and <prefix>/share/<install folder
// name>/ holds the data.
TEST_F(Installed, LayoutIsWhatProgramFolderSearches) {
  const fs::path executable = prefix / "bin" / kProgram;
  EXPECT_FALSE(fs::exists(executable.parent_path() / "skin"));
  const fs::path searched = executable.parent_path().parent_path() / "share" / kInstallFolderName;
  EXPECT_TRUE(fs::is_regular_file(searched / "skin/res.xml")) << searched;
  EXPECT_TRUE(fs::is_directory(searched / "Font")) << searched;
}

// The menu finds the program by Exec on PATH (<prefix>/bin) and the icon by its theme name.
TEST_F(Installed, DesktopEntryNamesTheInstalledProgramAndIcon) {
  const std::string entry = ReadAll(prefix / "share/applications/vantor-t518.desktop");
  const std::string exec = DesktopValue(entry, "Exec");
  const std::string icon = DesktopValue(entry, "Icon");
  ASSERT_FALSE(exec.empty());
  ASSERT_FALSE(icon.empty());
  EXPECT_TRUE(IsExecutableFile(prefix / "bin" / exec.substr(0, exec.find(' ')))) << exec;
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps" / (icon + ".svg")))
      << icon;
}

TEST(DesktopEntry, PassesTheFreedesktopValidator) {
  const ProgramRun run = RunProgram(
      {"desktop-file-validate", (kSourceDir / "packaging/vantor-t518.desktop").string()});
  ASSERT_NE(run.status, 127) << "desktop-file-validate is missing (scripts/setup.sh installs it)";
  EXPECT_EQ(run.status, 0) << run.output;
  // It warns on standard output without failing; a warning is a fault of ours too.
  EXPECT_EQ(run.output, "");
}

}  // namespace
}  // namespace vantor
