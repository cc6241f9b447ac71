// Makes the Debian package of the build tree with CPack, as a release would, and checks it the way
// a user's system meets it: what dpkg would install where, the control fields apt reads, what
// lintian says of it, and the programs unpacked into a root of their own, run from there.

#include <cairo.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kBinaryDir = VANTOR_BINARY_DIR;
const std::string kProjectVersion = VANTOR_PROJECT_VERSION;
constexpr const char* kPackage = "vantor-t518";

struct ProgramRun {
  int status = -1;     // exit status; -1 when it did not exit by itself in time
  std::string output;  // standard output and standard error together
};

// Runs argv (found on PATH) with the given environment, or this process's when it is empty;
// killed after timeoutSeconds.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
               int timeoutSeconds = 120) {
  ProgramRun run;
  int out[2];
  if (::pipe(out) != 0) return run;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> vars;
  for (const std::string& var : env) vars.push_back(const_cast<char*>(var.c_str()));
  vars.push_back(nullptr);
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
    ::execvpe(args[0], args.data(), env.empty() ? environ : vars.data());
    ::_exit(127);
  }
  ::close(out[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd waitFor{out[0], POLLIN, 0};
    const int ready = ::poll(&waitFor, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      run.output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(out[0]);
  if (timedOut) ::kill(pid, SIGKILL);
  int raw = 0;
  while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  run.status = !timedOut && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  if (timedOut) run.output += "\n(killed after " + std::to_string(timeoutSeconds) + " s)";
  return run;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The lines of text that start with prefix.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(prefix)) found.push_back(line);
  }
  return found;
}

// The names of an ELF file's sections, or empty when it is not a 64-bit ELF file of this
// machine's byte order.
std::set<std::string> ElfSections(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  Elf64_Ehdr header{};
  if (bytes.size() < sizeof header) return {};
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum) {
    return {};
  }
  auto sectionAt = [&](size_t index, Elf64_Shdr& section) {
    const size_t offset = header.e_shoff + index * sizeof(Elf64_Shdr);
    if (offset > bytes.size() || bytes.size() - offset < sizeof section) return false;
    std::memcpy(&section, bytes.data() + offset, sizeof section);
    return true;
  };
  Elf64_Shdr names{};
  if (!sectionAt(header.e_shstrndx, names) || names.sh_offset > bytes.size()) return {};
  std::set<std::string> sections;
  for (size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section{};
    if (!sectionAt(i, section)) return {};
    const size_t at = names.sh_offset + section.sh_name;
    if (at >= bytes.size()) return {};
    sections.insert(std::string(bytes.c_str() + at));
  }
  return sections;
}

// One entry of `dpkg-deb -c`.
struct Entry {
  std::string mode;   // as ls shows it: "-rwxr-xr-x", "drwxr-xr-x", "lrwxrwxrwx"
  std::string owner;  // "root/root"
  std::string link;   // the target of a symbolic link
};

// `dpkg-deb -c` by path, "./" taken off: "usr/bin/vantor-t518".
std::map<std::string, Entry> ParseContents(const std::string& listing) {
  std::map<std::string, Entry> entries;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    Entry entry;
    std::string size, date, time, path;
    if (!(fields >> entry.mode >> entry.owner >> size >> date >> time >> path)) continue;
    std::string arrow;
    if (fields >> arrow && arrow == "->") fields >> entry.link;
    if (path.starts_with("./")) path.erase(0, 2);
    if (path.ends_with("/")) path.pop_back();
    if (!path.empty()) entries[path] = entry;
  }
  return entries;
}

// Every regular file below folder, relative to it.
std::set<std::string> FilesBelow(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) files.insert(fs::relative(item.path(), folder).string());
  }
  return files;
}

// The package is made once for the whole suite, into a temporary folder, and unpacked there.
class DebPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* tool : {"dpkg-deb", "lintian", "dpkg-shlibdeps"}) {
      if (!OnPath(tool)) {
        skipReason = std::string(tool) +
                     " is not installed (Debian packages dpkg-dev and lintian; "
                     "scripts/setup.sh installs them)";
        return;
      }
    }
    // The tools are built with this test; the program and its data by their own targets.
    if (!fs::exists(kBinaryDir / "bin/vantor-t518") || !fs::exists(kBinaryDir / "bin/skin/res.xml")) {
      skipReason = "the program and its data are not built yet in " + (kBinaryDir / "bin").string();
      return;
    }
    char folder[] = "/tmp/vantor-deb-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
      setUpError = "no temporary folder";
      return;
    }
    work = folder;
    const ProgramRun made = RunProgram({VANTOR_CPACK_COMMAND, "-G", "DEB", "-B", work.string(), "--config",
                                 (kBinaryDir / "CPackConfig.cmake").string()});
    for (const auto& item : fs::directory_iterator(work)) {
      if (item.path().extension() == ".deb") deb = item.path();
    }
    if (made.status != 0 || deb.empty()) {
      setUpError = "cpack made no package:\n" + made.output;
      return;
    }
    root = work / "root";
    const ProgramRun unpacked = RunProgram({"dpkg-deb", "-x", deb.string(), root.string()});
    if (unpacked.status != 0) setUpError = "dpkg-deb -x failed:\n" + unpacked.output;
  }

  static void TearDownTestSuite() {
    if (!work.empty()) {
      std::error_code ignored;
      fs::remove_all(work, ignored);
    }
  }

  void SetUp() override {
    if (!skipReason.empty()) GTEST_SKIP() << skipReason;
    ASSERT_TRUE(setUpError.empty()) << setUpError;
  }

  // An environment of its own for a program run from the unpacked root: a temporary home and
  // runtime folder, no display, no session bus, English.
  std::vector<std::string> IsolatedEnvironment(const fs::path& home) const {
    const char* path = std::getenv("PATH");
    fs::create_directories(home / "runtime");
    ::chmod((home / "runtime").c_str(), 0700);
    return {"PATH=" + std::string(path ? path : "/usr/bin:/bin"),
            "HOME=" + home.string(),
            "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
            "XDG_CONFIG_HOME=" + (home / "config").string(),
            "XDG_DATA_HOME=" + (home / "data").string(),
            "SDL_VIDEODRIVER=offscreen",
            "LANG=C.UTF-8"};
  }

  static inline std::string skipReason;
  static inline std::string setUpError;
  static inline fs::path work;  // the temporary folder: the package, root/ and homes
  static inline fs::path deb;
  static inline fs::path root;  // where the package is unpacked
};

TEST_F(DebPackage, InstallsEachFileWhereTheSystemLooksForIt) {
  const ProgramRun listing = RunProgram({"dpkg-deb", "-c", deb.string()});
  ASSERT_EQ(listing.status, 0) << listing.output;
  const std::map<std::string, Entry> entries = ParseContents(listing.output);

  struct Expected {
    const char* path;
    const char* mode;
  };
  const Expected expected[] = {
      {"usr/bin/vantor-t518", "-rwxr-xr-x"},
      {"usr/bin/vantorctl", "-rwxr-xr-x"},
      {"usr/bin/hid-describe", "-rwxr-xr-x"},
      {"usr/share/vantor-t518/skin/res.xml", "-rw-r--r--"},
      {"usr/share/vantor-t518/DefaultData/mouse.Json", "-rw-r--r--"},
      {"usr/share/vantor-t518/Font", "drwxr-xr-x"},
      {"usr/lib/udev/rules.d/70-vantor-t518.rules", "-rw-r--r--"},
      {"usr/share/applications/vantor-t518.desktop", "-rw-r--r--"},
      {"usr/share/icons/hicolor/scalable/apps/vantor-t518.svg", "-rw-r--r--"},
      {"usr/share/metainfo/vantor-t518.metainfo.xml", "-rw-r--r--"},
      {"usr/share/doc/vantor-t518/copyright", "-rw-r--r--"},
      {"usr/share/doc/vantor-t518/changelog.Debian.gz", "-rw-r--r--"},
  };
  for (const Expected& file : expected) {
    const auto found = entries.find(file.path);
    if (found == entries.end()) {
      ADD_FAILURE() << file.path << " is not in the package";
      continue;
    }
    EXPECT_EQ(found->second.mode, file.mode) << file.path;
  }

  for (const auto& [path, entry] : entries) {
    EXPECT_EQ(entry.owner, "root/root") << path;
    // Only /usr: nothing for /usr/local, nothing of the build machine's folders.
    EXPECT_TRUE(path == "usr" || path.starts_with("usr/")) << path;
    EXPECT_FALSE(path.starts_with("usr/local")) << path;
    if (entry.mode[0] == 'd') {
      EXPECT_EQ(entry.mode, "drwxr-xr-x") << path;
    }
  }

  // The whole skin and every default document of the build's program folder, none left behind.
  for (const char* folder : {"skin", "DefaultData"}) {
    for (const std::string& file : FilesBelow(kBinaryDir / "bin" / folder)) {
      const std::string path = std::string("usr/share/vantor-t518/") + folder + "/" + file;
      EXPECT_TRUE(entries.contains(path)) << path << " is missing";
    }
  }

  // The fonts are links to the system's Noto faces, relative within /usr, that land on them.
  for (const auto& [path, entry] : entries) {
    if (!path.starts_with("usr/share/vantor-t518/Font/")) continue;
    if (entry.mode[0] != 'l') continue;
    EXPECT_FALSE(entry.link.starts_with("/")) << path << " -> " << entry.link;
    const fs::path lands = (fs::path("/") / path).parent_path() / entry.link;
    EXPECT_EQ(lands.lexically_normal().parent_path(), fs::path("/usr/share/fonts/truetype/noto"))
        << path << " -> " << entry.link;
  }
}

TEST_F(DebPackage, ControlFieldsDescribeThePackageAndItsDependencies) {
  auto field = [&](const std::string& name) {
    ProgramRun run = RunProgram({"dpkg-deb", "-f", deb.string(), name});
    EXPECT_EQ(run.status, 0) << name << ": " << run.output;
    while (!run.output.empty() && run.output.back() == '\n') run.output.pop_back();
    return run.output;
  };
  ProgramRun arch = RunProgram({"dpkg", "--print-architecture"});
  ASSERT_EQ(arch.status, 0) << arch.output;
  arch.output.erase(arch.output.find_last_not_of('\n') + 1);

  EXPECT_EQ(field("Package"), kPackage);
  EXPECT_TRUE(field("Version").starts_with(kProjectVersion + "-")) << field("Version");
  EXPECT_EQ(field("Architecture"), arch.output);
  EXPECT_EQ(field("Section"), "utils");
  EXPECT_EQ(field("Priority"), "optional");
  const std::string maintainer = field("Maintainer");
  EXPECT_TRUE(maintainer.find(" <") != std::string::npos && maintainer.ends_with(">")) << maintainer;
  const std::string description = field("Description");
  EXPECT_GE(LinesStartingWith(description, " ").size(), 2u) << "no extended description:\n" << description;

  // Worked out from the libraries the binaries link, plus the fonts the data links to.
  const std::string depends = field("Depends");
  std::set<std::string> names;
  std::istringstream clauses(depends);
  for (std::string clause; std::getline(clauses, clause, ',');) {
    std::istringstream alternatives(clause);
    for (std::string alternative; std::getline(alternatives, alternative, '|');) {
      std::istringstream words(alternative);
      std::string name;
      if (words >> name) names.insert(name);
    }
  }
  for (const char* package : {"libc6", "libstdc++6", "libsdl2-2.0-0", "libjsoncpp25", "libcairo2",
                              "libpangocairo-1.0-0", "libpugixml1v5", "libudev1", "libsystemd0",
                              "libevdev2", "fonts-noto-core"}) {
    EXPECT_TRUE(names.contains(package)) << package << " is not among the dependencies: " << depends;
  }
}

TEST_F(DebPackage, BinariesAreStripped) {
  for (const char* program : {"vantor-t518", "vantorctl", "hid-describe"}) {
    const std::set<std::string> sections = ElfSections(root / "usr/bin" / program);
    ASSERT_FALSE(sections.empty()) << program << " is not an ELF file of this machine";
    EXPECT_TRUE(sections.contains(".text")) << program;
    for (const char* debug : {".symtab", ".debug_info", ".debug_line"}) {
      EXPECT_FALSE(sections.contains(debug)) << program << " keeps " << debug;
    }
  }
}

TEST_F(DebPackage, LintianFindsNoErrors) {
  const ProgramRun lintian = RunProgram({"lintian", "--allow-root", "--no-tag-display-limit", deb.string()});
  const std::vector<std::string> errors = LinesStartingWith(lintian.output, "E: ");
  EXPECT_TRUE(errors.empty()) << lintian.output;
  // 0 is clean, 1 is a tag at or above the fail level (errors); anything else is lintian failing.
  EXPECT_TRUE(lintian.status == 0 || (lintian.status == 1 && !errors.empty())) << lintian.output;
}

TEST_F(DebPackage, MetainfoIsValidAppStream) {
  if (!OnPath("appstreamcli")) GTEST_SKIP() << "appstreamcli is not installed (Debian package appstream)";
  const fs::path metainfo = root / "usr/share/metainfo/vantor-t518.metainfo.xml";
  const ProgramRun validate = RunProgram({"appstreamcli", "validate", "--no-net", metainfo.string()});
  EXPECT_TRUE(LinesStartingWith(validate.output, "E: ").empty()) << validate.output;
  // It names the desktop entry the package installs.
  std::ifstream in(metainfo);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("<launchable type=\"desktop-id\">vantor-t518.desktop</launchable>"), std::string::npos);
  EXPECT_TRUE(fs::exists(root / "usr/share/applications/vantor-t518.desktop"));
}

TEST_F(DebPackage, UnpackedProgramDrawsItsWindowFromItsOwnData) {
  const fs::path home = work / "home-program";
  const fs::path picture = home / "main.png";
  const ProgramRun run = RunProgram({(root / "usr/bin/vantor-t518").string(), "--demo", "--screenshot", picture.string()},
                             IsolatedEnvironment(home), 60);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(fs::exists(picture)) << run.output;

  cairo_surface_t* surface = cairo_image_surface_create_from_png(picture.c_str());
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  EXPECT_GE(width, 400);
  EXPECT_GE(height, 300);
  // A window drawn from the skin has many colours; one without its pictures or text has few.
  std::set<uint32_t> colours;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; y += 2) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; x += 2) colours.insert(row[x]);
  }
  cairo_surface_destroy(surface);
  EXPECT_GT(colours.size(), 64u) << "the picture is nearly plain";
}

TEST_F(DebPackage, UnpackedToolsRun) {
  struct Case {
    std::vector<std::string> args;
    const char* expected;  // in the output
  };
  const Case cases[] = {
      {{"vantorctl", "keys"}, "table,index,name_key"},
      {{"hid-describe", "--list", "--demo"}, "vendor 0x1a2b"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = c.args;
    argv[0] = (root / "usr/bin" / argv[0]).string();
    const ProgramRun run = RunProgram(argv, IsolatedEnvironment(work / ("home-" + c.args[0])), 30);
    EXPECT_EQ(run.status, 0) << c.args[0] << ": " << run.output;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.args[0] << ": " << run.output;
  }
}

}  // namespace
