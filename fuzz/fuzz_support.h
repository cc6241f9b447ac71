#pragma once
// Shared by the fuzz targets: a private scratch folder for the parsers that read their input
// from files, and the fuzzer's bytes as text.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// The scratch files never need to reach the disk: the atomic writer's flush would otherwise
// make each write wait for the disk, and the file targets run many writes per input. Every
// target is a single source file, so this is defined once per program.
extern "C" int fdatasync(int) { return 0; }

namespace fuzz {

// A folder of this process, made once and ending in '/'; the files of one input are rewritten
// for every input, so the folder never grows. Memory-backed /dev/shm when there is one: the file
// targets create and rename several files per input, and a disk's journal slows that tenfold.
inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string pattern = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/vantor-fuzz-XXXXXX" : "/tmp/vantor-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    static std::string made;
    made = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return pattern + "/";
  }();
  return folder;
}

// Writes bytes as the file name in the scratch folder, replacing what was there; the full path.
inline std::string PutFile(const std::string& name, std::string_view bytes) {
  const std::string path = ScratchFolder() + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
  return path;
}

inline void RemoveFile(const std::string& name) { ::unlink((ScratchFolder() + name).c_str()); }

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
