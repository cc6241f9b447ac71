/*
 * Builds the program's folder paths from environment variables, the password database and the
 * executable's own location, always ending them in '/'. The functions that create folders only
 * trace a failure, so callers still get the path and find out at their first file access. The
 * program folder is searched afresh on every call unless an override is set. A mutex guards that
 * override because any thread may ask.
 */
#include "base/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "base/debug_trace.h"

namespace vantor {
namespace {

// Guards programFolderOverride, which SetProgramFolder may change while other threads read it.
std::mutex programFolderLock;
// Empty means no override, so ProgramFolder searches.
std::string programFolderOverride;

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Uses $HOME only when it is absolute, else the password entry of the real user id, and "/" when
// neither gives a folder.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return "/";
}

void CreateFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) DebugTrace("cannot create " + folder + ": " + error.message());
}

std::string SearchProgramFolder() {
  std::error_code error;
  // Linux only; when the link cannot be read the current folder stands in.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "./";
  const std::filesystem::path folder = exe.parent_path();
  // A build tree or unpacked copy keeps skin/ beside the executable; otherwise /usr/bin/prog maps
  // to /usr/share/vantor-t518/.
  if (std::filesystem::is_directory(folder / "skin", error)) return WithSlash(folder.string());
  return WithSlash((folder.parent_path() / "share" / kInstallFolderName).string());
}

}  // namespace

std::string LocalDataHome() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return WithSlash(data);
  return WithSlash(HomeFolder()) + ".local/share/";
}

std::string ApplicationDataFolderPath() { return LocalDataHome() + kApplicationName + "/"; }

std::string ApplicationDataFolder() {
  std::string folder = ApplicationDataFolderPath();
  CreateFolder(folder);
  return folder;
}

std::string UserDataFolderPath(std::string_view typeName) {
  return ApplicationDataFolderPath() + std::string(typeName) + "/";
}

std::string UserDataFolder(std::string_view typeName) {
  std::string folder = UserDataFolderPath(typeName);
  CreateFolder(folder);
  return folder;
}

std::string ProgramFolder() {
  {
    std::lock_guard guard(programFolderLock);
    if (!programFolderOverride.empty()) return programFolderOverride;
  }
  return SearchProgramFolder();
}

void SetProgramFolder(std::string folder) {
  std::lock_guard guard(programFolderLock);
  // An empty argument clears the override rather than storing "/", which WithSlash would make of
  // it.
  programFolderOverride = folder.empty() ? std::string() : WithSlash(std::move(folder));
}

std::string DefaultDataFolder() { return ProgramFolder() + "DefaultData/"; }

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > 200 || name == ".") return false;
  // Rejects any "..", even inside a name such as "a..b", which also excludes the parent folder
  // itself.
  if (name.find("..") != std::string_view::npos) return false;
  for (const char c : name) {
    // Compared as unsigned, because a signed char would make bytes of UTF-8 names negative and
    // thus below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

}  // namespace vantor
