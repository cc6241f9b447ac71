#pragma once
// Whole-file reads and the one writer every file of the program goes through. The writer never
// touches the old file until the new content is safely on disk under a temporary name beside it,
// so a crash, a full disk or a kill during a save leaves either the old file or the new one.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantor {

// Largest file the program reads. Real documents stay far below it (a keyboard profile is well
// under 200 KB); anything bigger is refused before it is parsed or held in memory.
inline constexpr size_t kMaxReadFileBytes = 2 * 1024 * 1024;

enum class ReadStatus {
  Ok,
  Missing,   // no such file
  NotAFile,  // a folder, a pipe, a device: never read, so never waited on
  TooLarge,  // above the size limit
  Failed,    // could not be opened or not read whole (errno is kept in the result)
};

struct ReadResult {
  ReadStatus status = ReadStatus::Failed;
  int error = 0;  // errno of the failing call, 0 on success
  std::string bytes;
};

// The whole regular file at path, up to maxBytes. Only a read that yields exactly the size the
// file had when opened counts as whole.
ReadResult ReadWholeFile(const std::string& path, size_t maxBytes = kMaxReadFileBytes);

// Replaces the file at path with bytes: a temporary file in the same folder is written, flushed
// to the disk and renamed over path. An existing file keeps its permission bits; a symbolic link
// is written through to the file it names. On failure the old file is untouched, the temporary
// file is removed and the reason goes to the debug trace. The folder must exist.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

// Removes the temporary files that WriteFileAtomic of a process no longer running left behind
// (killed during a save) in folder and the folders below it, down to maxDepth levels; symbolic
// links are not followed. Files of running processes, and anything not named as the writer names
// its temporary files (".NAME.tmp-PID-N"), are left alone. The number of files removed.
size_t SweepStaleTemporaries(const std::string& folder, int maxDepth = 3);
// The process id in a name the writer gives its temporary files; 0 for any other name.
int TemporaryFileOwner(std::string_view fileName);

// Moves a file whose content the program is about to replace because it cannot use it (text
// that does not parse, a document of the wrong shape) to path + ".bak", so that a hand-edited
// file with a typo is not lost. An absent or empty file is left alone. True when a copy was kept.
bool KeepUnusableFile(const std::string& path);

}  // namespace vantor
