/*
 * Tests the file helpers: atomic saves, bounded whole-file reads, moving broken files aside,
 * reading the writer's pid from temporary file names, and sweeping temporaries left by ended
 * writers. FileSizeLimit lowers RLIMIT_FSIZE so that a save fails partway, as on a full disk. A
 * forked child with the same limit is ended by SIGXFSZ in the middle of a save. Each test works in
 * its own TempFolder and then checks both the file contents and the folder listing, so that stray
 * temporary files are caught.
 */
#include "base/file_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "profiles/model/profile_test_util.h"

namespace vantor {
namespace {

using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

const std::string kOld = "{\n   \"old\" : true\n}\n";
const std::string kNew(20000, 'n');  // far beyond the file size limits set below

// Writes fail once a file would grow beyond limit bytes, as on a full disk. SIGXFSZ is ignored
// so that the write reports EFBIG instead of ending the process.
class FileSizeLimit {
 public:
  // Only the soft limit is lowered. The hard limit stays as saved, so the destructor can raise the
  // soft limit back without privilege.
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  // The limit is restored before the handler, so the default SIGXFSZ action is never in place
  // while the 1000-byte cap still holds.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }
  // A copy would restore the saved limit and handler a second time, after the original had already
  // restored them.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t oldHandler_;
};

TEST(AtomicWrite, ReplacesTheFileAndLeavesNothingElseBehind) {
  TempFolder folder;
  const std::string path = folder.File("ProfileList.ini");
  ASSERT_TRUE(WriteFileAtomic(path, kOld));
  ASSERT_TRUE(WriteFileAtomic(path, "second"));
  EXPECT_EQ(ReadText(path), "second");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"ProfileList.ini"});
}

TEST(AtomicWrite, AFullDiskLeavesTheOldFileWhole) {
  TempFolder folder;
  const std::string path = folder.File("profile.Json");
  WriteText(path, kOld);
  bool written;
  {
    // The inner scope lifts the cap before the checks run, so nothing after the save is limited to
    // 1000 bytes.
    FileSizeLimit limit(1000);
    written = WriteFileAtomic(path, kNew);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadText(path), kOld);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"profile.Json"}) << "temporary file left";
}

TEST(AtomicWrite, AKillDuringTheSaveLeavesTheOldFileWhole) {
  TempFolder folder;
  const std::string path = folder.File("profile.Json");
  WriteText(path, kOld);
  // Only the child is killed. The parent survives to inspect the file the child left.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The kernel ends the child with SIGXFSZ in the middle of writing the new content.
    rlimit none{0, 0};
    // The default SIGXFSZ action dumps core, and a zero core limit keeps that dump out of the
    // folders.
    setrlimit(RLIMIT_CORE, &none);
    // The default action ends the process, unlike the SIG_IGN that FileSizeLimit installs.
    signal(SIGXFSZ, SIG_DFL);
    rlimit small{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &small);
    WriteFileAtomic(path, kNew);
    // This is reached only if the save survived the cap, and then the WIFSIGNALED check fails.
    // _exit keeps the child from running the test framework's exit handlers.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save was expected to be killed";
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(ReadText(path), kOld);
}

TEST(AtomicWrite, KeepsPermissionsAndWritesThroughASymbolicLink) {
  TempFolder folder;
  const std::string target = folder.File("real.Json");
  const std::string link = folder.File("link.Json");
  WriteText(target, kOld);
  // The new file has to carry this mode over from the old one, and the stat below checks that it
  // did.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  std::filesystem::create_symlink(target, link);

  ASSERT_TRUE(WriteFileAtomic(link, "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadText(target), "new");
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permission, setuid, setgid and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(AtomicWrite, RefusesPathsItCannotWrite) {
  TempFolder folder;
  // Covered are an empty path, a path whose parent folder is missing, and a folder.
  for (const std::string& path : {std::string(), folder.File("missing/profile.Json"),
                                  folder.Path() /* a folder, not a file */}) {
    EXPECT_FALSE(WriteFileAtomic(path, "x")) << path;
  }
  // Failed attempts must not leave a temporary file behind either.
  EXPECT_TRUE(folder.Names().empty());
}

TEST(ReadWholeFile, ReadsRegularFilesOnlyAndNeverWaits) {
  TempFolder folder;
  // The explicit length keeps the embedded NUL. The NUL and the 0xff byte check that the read is
  // byte-exact.
  const std::string text("a\0b\xff", 4);
  WriteText(folder.File("plain"), text);
  // This file is 11 bytes, so the limits 10 and 11 below show that a size equal to the limit is Ok
  // and one byte over is TooLarge.
  WriteText(folder.File("eleven"), "01234567890");
  ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0600), 0);

  struct Case {
    std::string path;
    size_t limit;
    ReadStatus status;
  };
  const Case cases[] = {
      {folder.File("plain"), kMaxReadFileBytes, ReadStatus::Ok},
      {folder.File("none"), kMaxReadFileBytes, ReadStatus::Missing},
      {folder.File("plain/below"), kMaxReadFileBytes, ReadStatus::Missing},
      {folder.Path(), kMaxReadFileBytes, ReadStatus::NotAFile},
      {folder.File("fifo"), kMaxReadFileBytes, ReadStatus::NotAFile},  // no writer: would block
      {"/dev/zero", kMaxReadFileBytes, ReadStatus::NotAFile},          // would never end
      {folder.File("eleven"), 10, ReadStatus::TooLarge},
      {folder.File("eleven"), 11, ReadStatus::Ok},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadWholeFile(c.path, c.limit);
    EXPECT_EQ(result.status, c.status) << c.path;
    // A failed read must not hand back partial bytes.
    if (c.status != ReadStatus::Ok) {
      EXPECT_TRUE(result.bytes.empty()) << c.path;
    }
  }
  // This call uses the default limit.
  EXPECT_EQ(ReadWholeFile(folder.File("plain")).bytes, text);
}

TEST(KeepUnusableFile, MovesOnlyFilesWithContentAside) {
  TempFolder folder;
  WriteText(folder.File("broken.Json"), "{ not json");
  WriteText(folder.File("empty.Json"), "");
  EXPECT_TRUE(KeepUnusableFile(folder.File("broken.Json")));
  // An empty file and a missing file both return false and get no .bak copy.
  EXPECT_FALSE(KeepUnusableFile(folder.File("empty.Json")));
  EXPECT_FALSE(KeepUnusableFile(folder.File("missing.Json")));
  EXPECT_EQ(ReadText(folder.File("broken.Json.bak")), "{ not json");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"broken.Json.bak", "empty.Json"}));
}

// The owner is read only from names shaped as the writer shapes its temporary files.
TEST(TemporaryFileOwner, ReadsThePidOfTheWritersNamesOnly) {
  // An owner of 0 means the name is not a writer's temporary. The accepted shape is "." + base +
  // ".tmp-" + pid + "-" + number, and the last mark in the name counts. A pid of 0 and a pid that
  // overflows are both rejected.
  const struct {
    const char* name;
    int owner;
  } cases[] = {
      {".mouse.Json.tmp-4242-0", 4242},
      {".ProfileList.ini.tmp-7-15", 7},
      {".a.tmp-1-2.tmp-99-3", 99},  // a file whose own name holds the mark
      {"mouse.Json.tmp-4242-0", 0},  // not hidden: a user's file
      {"..tmp-4242-0", 0},           // no base name
      {".mouse.Json.tmp-4242-", 0},
      {".mouse.Json.tmp--0", 0},
      {".mouse.Json.tmp-42a-0", 0},
      {".mouse.Json.tmp-4242-0x", 0},
      {".mouse.Json.tmp-0-0", 0},
      {".mouse.Json.tmp-99999999999999999999-0", 0},
      {".mouse.Json", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TemporaryFileOwner(c.name), c.owner) << c.name;
}

// The sweep removes what killed saves left, and nothing a live writer or the user owns.
TEST(SweepStaleTemporaries, RemovesOnlyTheFilesOfEndedWriters) {
  TempFolder folder;
  // A process that has ended, and one that still runs.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  // Reaping the child leaves its pid with no running process behind it.
  waitpid(ended, nullptr, 0);
  const pid_t running = fork();
  if (running == 0) {
    // This child stays alive until the SIGKILL sent after the sweep.
    pause();
    _exit(0);
  }
  const auto temporary = [](const std::string& base, pid_t pid) {
    return "." + base + ".tmp-" + std::to_string(pid) + "-0";
  };
  namespace fs = std::filesystem;
  fs::create_directories(folder.File("mouse/macros/deep/deeper"));
  WriteText(folder.File("mouse.Json"), kOld);
  WriteText(folder.File(temporary("mouse.Json", ended)), "torn");
  WriteText(folder.File(temporary("main.ini", running)), "being written");
  // The test's own pid is alive, so this file must stay.
  WriteText(folder.File(temporary("own.Json", getpid())), "ours");
  WriteText(folder.File("mouse/" + temporary("ProfileList.ini", ended)), "torn");
  WriteText(folder.File("mouse/macros/deep/" + temporary("m.macro", ended)), "torn");
  // With a depth of 4, the sweep searches the root, mouse, macros and deep folders. The deeper
  // folder is a fifth level and is left alone.
  WriteText(folder.File("mouse/macros/deep/deeper/" + temporary("too.deep", ended)), "torn");
  fs::create_symlink(folder.File("mouse.Json"), folder.File(temporary("link", ended)));
  fs::create_directory(folder.File(temporary("folder", ended)));

  // Three files are removed: the root mouse.Json temporary, mouse's ProfileList.ini temporary and
  // deep's m.macro temporary. The symlink and the folder named for the ended pid are not regular
  // files, so they are kept.
  EXPECT_EQ(SweepStaleTemporaries(folder.Path(), 4), 3u);
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);

  EXPECT_EQ(folder.Names(), (std::vector<std::string>{temporary("folder", ended), temporary("link", ended),
                                                      temporary("main.ini", running),
                                                      temporary("own.Json", getpid()), "mouse", "mouse.Json"}));
  EXPECT_EQ(ReadText(folder.File("mouse.Json")), kOld);
  EXPECT_FALSE(fs::exists(folder.File("mouse/" + temporary("ProfileList.ini", ended))));
  EXPECT_FALSE(fs::exists(folder.File("mouse/macros/deep/" + temporary("m.macro", ended))));
  EXPECT_TRUE(fs::exists(folder.File("mouse/macros/deep/deeper/" + temporary("too.deep", ended))));
  // A missing folder yields a count of 0.
  EXPECT_EQ(SweepStaleTemporaries(folder.File("missing")), 0u);
}

}  // namespace
}  // namespace vantor
