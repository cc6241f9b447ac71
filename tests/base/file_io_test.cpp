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
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }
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
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The kernel ends the child with SIGXFSZ in the middle of writing the new content.
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    signal(SIGXFSZ, SIG_DFL);
    rlimit small{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &small);
    WriteFileAtomic(path, kNew);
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
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  std::filesystem::create_symlink(target, link);

  ASSERT_TRUE(WriteFileAtomic(link, "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadText(target), "new");
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(AtomicWrite, RefusesPathsItCannotWrite) {
  TempFolder folder;
  for (const std::string& path : {std::string(), folder.File("missing/profile.Json"),
                                  folder.Path() /* a folder, not a file */}) {
    EXPECT_FALSE(WriteFileAtomic(path, "x")) << path;
  }
  EXPECT_TRUE(folder.Names().empty());
}

TEST(ReadWholeFile, ReadsRegularFilesOnlyAndNeverWaits) {
  TempFolder folder;
  const std::string text("a\0b\xff", 4);
  WriteText(folder.File("plain"), text);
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
    if (c.status != ReadStatus::Ok) {
      EXPECT_TRUE(result.bytes.empty()) << c.path;
    }
  }
  EXPECT_EQ(ReadWholeFile(folder.File("plain")).bytes, text);
}

TEST(KeepUnusableFile, MovesOnlyFilesWithContentAside) {
  TempFolder folder;
  WriteText(folder.File("broken.Json"), "{ not json");
  WriteText(folder.File("empty.Json"), "");
  EXPECT_TRUE(KeepUnusableFile(folder.File("broken.Json")));
  EXPECT_FALSE(KeepUnusableFile(folder.File("empty.Json")));
  EXPECT_FALSE(KeepUnusableFile(folder.File("missing.Json")));
  EXPECT_EQ(ReadText(folder.File("broken.Json.bak")), "{ not json");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"broken.Json.bak", "empty.Json"}));
}

}  // namespace
}  // namespace vantor
