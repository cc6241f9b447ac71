#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <charconv>
#include <filesystem>

#include "base/debug_trace.h"

namespace vantor {
namespace {

std::string ErrorText(int error) { return std::strerror(error); }

void TraceFailure(std::string_view what, const std::string& path, int error) {
  DebugTrace(std::string(what) + " " + path + ": " + ErrorText(error));
}

// Closes the descriptor on every path out of a function.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now and reports the result, which a write must look at (NFS reports late errors).
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The file a write to path really replaces: the target of a symbolic link, else path itself.
std::string ResolveTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;  // dangling: replace the link
  return resolved;
}

// Opens a new, uniquely named file beside target. The name starts with a dot so that file
// managers hide it should a kill leave it behind.
int CreateTemporary(const std::filesystem::path& target, std::string& tempPath, int& error) {
  static std::atomic<unsigned> counter{0};
  std::string base = target.filename().string();
  if (base.size() > 180) base.resize(180);  // keep the whole name below NAME_MAX
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = (folder / ("." + base + ".tmp-" + std::to_string(::getpid()) + "-" +
                          std::to_string(counter.fetch_add(1))))
                   .string();
    // 0666 lets the umask decide, as for any new file of the user.
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      error = errno;
      return -1;
    }
  }
  error = EEXIST;
  return -1;
}

}  // namespace

ReadResult ReadWholeFile(const std::string& path, size_t maxBytes) {
  ReadResult result;
  // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    result.error = errno;
    result.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
    return result;
  }
  FileDescriptor file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.error = errno;
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.status = ReadStatus::NotAFile;
    result.error = EINVAL;
    return result;
  }
  const auto size = static_cast<size_t>(info.st_size);
  if (size > maxBytes) {
    result.status = ReadStatus::TooLarge;
    result.error = EFBIG;
    return result;
  }
  result.bytes.resize(size);
  size_t total = 0;
  while (total < size) {
    const ssize_t n = ::read(fd, result.bytes.data() + total, size - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      result.bytes.clear();
      return result;
    }
    if (n == 0) break;  // the file shrank while being read
    total += static_cast<size_t>(n);
  }
  char probe;
  ssize_t extra;
  do {
    extra = ::read(fd, &probe, 1);  // the file grew while being read
  } while (extra < 0 && errno == EINTR);
  if (total != size || extra != 0) {
    result.error = EIO;
    result.bytes.clear();
    return result;
  }
  result.status = ReadStatus::Ok;
  return result;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
  if (path.empty()) {
    DebugTrace("WriteFileAtomic: empty path");
    return false;
  }
  const std::string target = ResolveTarget(path);
  std::string tempPath;
  int error = 0;
  const int fd = CreateTemporary(target, tempPath, error);
  if (fd < 0) {
    TraceFailure("WriteFileAtomic: cannot create a temporary file for", target, error);
    return false;
  }
  FileDescriptor file(fd);
  auto fail = [&](std::string_view what) {
    TraceFailure(what, target, error);
    if (file.Get() >= 0) file.Close();
    ::unlink(tempPath.c_str());
    return false;
  };

  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd,
             old.st_mode & 07777);  // best effort: a foreign owner's mode may not be ours to set
  }
  if (!WriteAll(fd, bytes, error)) return fail("WriteFileAtomic: write failed for");
  // On the disk before the rename, so that a power cut cannot leave the new name on an empty
  // file.
  if (::fdatasync(fd) != 0) {
    error = errno;
    return fail("WriteFileAtomic: flush failed for");
  }
  if (file.Close() != 0) {
    error = errno;
    return fail("WriteFileAtomic: close failed for");
  }
  if (::rename(tempPath.c_str(), target.c_str()) != 0) {
    error = errno;
    return fail("WriteFileAtomic: rename failed for");
  }
  return true;
}

bool KeepUnusableFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
    return false;
  }
  const std::string kept = path + ".bak";
  if (::rename(path.c_str(), kept.c_str()) != 0) {
    TraceFailure("KeepUnusableFile: cannot move aside", path, errno);
    return false;
  }
  DebugTrace("unusable file kept as " + kept);
  return true;
}

int TemporaryFileOwner(std::string_view name) {
  // "." + base + ".tmp-" + pid + "-" + counter, base never empty.
  constexpr std::string_view kMark = ".tmp-";
  if (name.size() < 2 || name[0] != '.') return 0;
  const size_t mark = name.rfind(kMark);
  if (mark == std::string_view::npos || mark < 2) return 0;
  const std::string_view rest = name.substr(mark + kMark.size());
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
  const auto allDigits = [](std::string_view digits) {
    return digits.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::string_view pidText = rest.substr(0, dash);
  if (!allDigits(pidText) || !allDigits(rest.substr(dash + 1))) return 0;
  int pid = 0;
  const auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
  if (error != std::errc() || end != pidText.data() + pidText.size() || pid <= 0) return 0;
  return pid;
}

size_t SweepStaleTemporaries(const std::string& folder, int maxDepth) {
  namespace fs = std::filesystem;
  size_t removed = 0;
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it.depth() + 1 >= maxDepth) it.disable_recursion_pending();
    std::error_code statError;
    if (it->is_symlink(statError) || !it->is_regular_file(statError)) continue;
    const int owner = TemporaryFileOwner(it->path().filename().string());
    // A process that still runs may be writing it; one whose id is now another process's keeps
    // its file too (rare, and harmless: it is swept once that process ends).
    if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    if (fs::remove(it->path(), statError)) {
      ++removed;
      DebugTrace("removed the temporary file of an ended save: " + it->path().string());
    }
  }
  return removed;
}

}  // namespace vantor
