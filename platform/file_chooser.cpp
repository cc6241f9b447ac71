/*
 * Shows a file chooser and returns the chosen path through one of two FileChooser kinds. The first
 * calls the desktop portal's OpenFile or SaveFile over D-Bus, then waits on the same connection
 * for the Request object's Response signal. The second runs zenity or kdialog through RunCommand
 * and reads the path the program prints. MakeSystemFileChooser asks each candidate's Available in
 * turn, portal first, and keeps the first that answers yes. Each Choose opens what it needs and
 * releases it before returning, so the only state shared between calls is the request counter.
 */
#include "platform/file_chooser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/debug_trace.h"

// Passed to posix_spawnp so the chooser program inherits this process's whole environment.
extern char** environ;

namespace vantor {
namespace {

constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooserInterface = "org.freedesktop.portal.FileChooser";

// Numbers the handle tokens so that two requests from this process never share a request path;
// being atomic, concurrent Choose calls still get distinct numbers.
std::atomic<int> requestCounter{0};

// "file:///home/a%20b/x.json" -> "/home/a b/x.json"; empty for anything but a local file.
std::string PathFromUri(const std::string& uri) {
  constexpr std::string_view kScheme = "file://";
  // rfind at position 0 only tests for the prefix, so any URI of another scheme gives an empty
  // path, which Ask treats as no file.
  if (uri.rfind(kScheme, 0) != 0) return {};
  std::string path;
  for (size_t i = kScheme.size(); i < uri.size(); ++i) {
    // Decodes %XX only when two hex digits follow; a lone or malformed '%' is copied as it is.
    // Example: "%20" gives stoi("20", 16) = 32, a space, and i then skips both digits.
    if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      path += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

// With an empty address this opens the user's session bus, else a client connection to the given
// address. Any failure releases the half-built bus and gives null; the caller owns a non-null
// result.
sd_bus* OpenBus(const std::string& address) {
  sd_bus* bus = nullptr;
  int r;
  if (address.empty()) {
    r = sd_bus_open_user(&bus);
  } else {
    r = sd_bus_new(&bus);
    if (r >= 0) r = sd_bus_set_address(bus, address.c_str());
    if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0) r = sd_bus_start(bus);
  }
  if (r < 0) {
    sd_bus_unref(bus);
    return nullptr;
  }
  return bus;
}

// Filled in by OnResponse; Ask keeps processing the bus until done is set.
struct PortalAnswer {
  bool done = false;
  // Any value but 0 makes Ask return nothing, so a signal whose code cannot be read still ends as
  // no file.
  uint32_t response = 2;
  std::vector<std::string> uris;
};

// Handles Response (u code, a{sv} results). done is set before parsing, so even a malformed
// message ends Ask's wait. Every string of the "uris" entry is collected and every other key's
// variant is skipped. Returning 0 leaves the message to other handlers.
int OnResponse(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* answer = static_cast<PortalAnswer*>(userdata);
  answer->done = true;
  if (sd_bus_message_read(m, "u", &answer->response) < 0) return 0;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return 0;
  // Each entry is entered, its key read, its variant either unpacked or skipped, and the entry
  // left, so the cursor lands on the next entry.
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    sd_bus_message_read(m, "s", &key);
    if (key != nullptr && std::strcmp(key, "uris") == 0 &&
        sd_bus_message_enter_container(m, 'v', "as") > 0) {
      if (sd_bus_message_enter_container(m, 'a', "s") > 0) {
        const char* uri = nullptr;
        while (sd_bus_message_read(m, "s", &uri) > 0) answer->uris.emplace_back(uri);
        sd_bus_message_exit_container(m);
      }
      sd_bus_message_exit_container(m);
    } else {
      sd_bus_message_skip(m, "v");
    }
    sd_bus_message_exit_container(m);
  }
  return 0;
}

// Holds only the bus address; Available and Choose each open and close their own connection.
class PortalFileChooser final : public FileChooser {
 public:
  explicit PortalFileChooser(std::string address) : address_(std::move(address)) {}

  bool Available() override {
    sd_bus* bus = OpenBus(address_);
    if (bus == nullptr) return false;
    uint32_t version = 0;
    // The portal counts as present when its FileChooser interface answers the version property on
    // this bus; the value itself is not checked.
    const int r = sd_bus_get_property_trivial(bus, kPortalService, kPortalPath, kFileChooserInterface,
                                              "version", nullptr, 'u', &version);
    sd_bus_flush_close_unref(bus);
    return r >= 0;
  }

  std::optional<std::string> Choose(const FileChooserRequest& request) override {
    sd_bus* bus = OpenBus(address_);
    if (bus == nullptr) return std::nullopt;
    std::optional<std::string> chosen = Ask(bus, request);
    sd_bus_flush_close_unref(bus);
    return chosen;
  }

 private:
  std::optional<std::string> Ask(sd_bus* bus, const FileChooserRequest& request) {
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus, &unique) < 0) return std::nullopt;
    // The request path is built from the unique name without ':' and with '.' turned to '_', e.g.
    // ":1.42" becomes "1_42", plus the handle_token sent. Knowing the path in advance lets the
    // match be set before the call.
    std::string sender = unique + 1;  // without the leading ':'
    for (char& c : sender) {
      if (c == '.') c = '_';
    }
    const std::string token = "vantor" + std::to_string(++requestCounter);
    const std::string requestPath = std::string(kPortalPath) + "/request/" + sender + "/" + token;

    // Listen before asking, so that a quick answer is not missed.
    PortalAnswer answer;
    sd_bus_slot* match = nullptr;
    if (sd_bus_match_signal(bus, &match, nullptr, requestPath.c_str(), "org.freedesktop.portal.Request",
                            "Response", OnResponse, &answer) < 0) {
      return std::nullopt;
    }
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // The arguments are the parent window (empty: none), the title, then the options dictionary,
    // which is opened here and closed just before the call.
    int r = sd_bus_message_new_method_call(bus, &call, kPortalService, kPortalPath,
                                           kFileChooserInterface, request.save ? "SaveFile" : "OpenFile");
    if (r >= 0) r = sd_bus_message_append(call, "ss", "", request.title.c_str());
    if (r >= 0) r = sd_bus_message_open_container(call, 'a', "{sv}");
    if (r >= 0) r = sd_bus_message_append(call, "{sv}", "handle_token", "s", token.c_str());
    // The filters option is a(sa(us)): each filter is a name and (kind, pattern) pairs, and every
    // pattern is sent with kind 0. Each filter opens two containers and closes two; after the loop
    // the array, the variant and the dict entry are closed.
    if (r >= 0 && !request.filters.empty()) {
      r = sd_bus_message_open_container(call, 'e', "sv");
      if (r >= 0) r = sd_bus_message_append(call, "s", "filters");
      if (r >= 0) r = sd_bus_message_open_container(call, 'v', "a(sa(us))");
      if (r >= 0) r = sd_bus_message_open_container(call, 'a', "(sa(us))");
      for (const FileFilter& filter : request.filters) {
        // The r >= 0 guards let the first failure skip every later step while the loops still run;
        // the single check after sd_bus_call reports it.
        if (r >= 0) r = sd_bus_message_open_container(call, 'r', "sa(us)");
        if (r >= 0) r = sd_bus_message_append(call, "s", filter.name.c_str());
        if (r >= 0) r = sd_bus_message_open_container(call, 'a', "(us)");
        for (const std::string& pattern : filter.patterns) {
          if (r >= 0) r = sd_bus_message_append(call, "(us)", 0u, pattern.c_str());
        }
        if (r >= 0) r = sd_bus_message_close_container(call);
        if (r >= 0) r = sd_bus_message_close_container(call);
      }
      if (r >= 0) r = sd_bus_message_close_container(call);
      if (r >= 0) r = sd_bus_message_close_container(call);
      if (r >= 0) r = sd_bus_message_close_container(call);
    }
    if (r >= 0 && request.save && !request.suggestedName.empty()) {
      r = sd_bus_message_append(call, "{sv}", "current_name", "s", request.suggestedName.c_str());
    }
    if (r >= 0 && !request.folder.empty()) {
      // The folder travels as a NUL-terminated byte array.
      r = sd_bus_message_open_container(call, 'e', "sv");
      if (r >= 0) r = sd_bus_message_append(call, "s", "current_folder");
      if (r >= 0) r = sd_bus_message_open_container(call, 'v', "ay");
      if (r >= 0) r = sd_bus_message_append_array(call, 'y', request.folder.c_str(), request.folder.size() + 1);
      if (r >= 0) r = sd_bus_message_close_container(call);
      if (r >= 0) r = sd_bus_message_close_container(call);
    }
    // Closes the options dictionary opened after the title.
    if (r >= 0) r = sd_bus_message_close_container(call);
    // A timeout of 0 means sd-bus's default. This waits only for the handle reply, not for the
    // user's answer.
    if (r >= 0) r = sd_bus_call(bus, call, 0, &error, &reply);
    sd_bus_message_unref(call);
    if (r < 0) {
      // error.message is set only when the portal replied with an error; a local failure leaves it
      // null, and -r is the errno.
      DebugTrace(std::string("file chooser portal: ") + (error.message ? error.message : std::strerror(-r)));
      sd_bus_error_free(&error);
      sd_bus_slot_unref(match);
      return std::nullopt;
    }
    const char* handle = nullptr;
    // The reply carries the request object path the portal actually used.
    sd_bus_message_read(reply, "o", &handle);
    if (handle != nullptr && requestPath != handle) {
      // An older portal chose its own request path: listen there instead.
      sd_bus_slot_unref(match);
      match = nullptr;
      sd_bus_match_signal(bus, &match, nullptr, handle, "org.freedesktop.portal.Request", "Response",
                          OnResponse, &answer);
    }
    sd_bus_message_unref(reply);
    // Dispatches messages until OnResponse sets done. sd_bus_process returns 0 when nothing is
    // queued; sd_bus_wait then blocks with no limit, so this waits as long as the dialog stays
    // open. A bus error ends the loop with done still false, which gives nothing.
    while (!answer.done) {
      r = sd_bus_process(bus, nullptr);
      if (r < 0) break;
      if (r == 0 && sd_bus_wait(bus, UINT64_MAX) < 0) break;
    }
    sd_bus_slot_unref(match);
    // Only the first URI is used.
    if (!answer.done || answer.response != 0 || answer.uris.empty()) return std::nullopt;
    std::string path = PathFromUri(answer.uris.front());
    if (path.empty()) return std::nullopt;
    return path;
  }

  std::string address_;
};

class CommandFileChooser final : public FileChooser {
 public:
  explicit CommandFileChooser(std::string program) : program_(std::move(program)) {}

  bool Available() override { return ProgramOnPath(program_); }

  std::optional<std::string> Choose(const FileChooserRequest& request) override {
    // The start location is the folder with a trailing '/' and, for saving, the suggested name
    // appended. E.g. "/tmp" and "a.json" give "/tmp/a.json"; with no folder only the name remains.
    std::string start = request.folder;
    if (!start.empty() && start.back() != '/') start += '/';
    if (request.save) start += request.suggestedName;
    std::vector<std::string> argv = {program_};
    // Any program name other than kdialog gets zenity's arguments.
    if (program_ == "kdialog") {
      argv.push_back("--title");
      argv.push_back(request.title);
      argv.push_back(request.save ? "--getsavefilename" : "--getopenfilename");
      argv.push_back(start.empty() ? "." : start);
      std::string filters;
      for (const FileFilter& filter : request.filters) {
        if (!filters.empty()) filters += '\n';
        // kdialog takes the patterns joined by spaces, then '|' and the name, one filter per line.
        // E.g. {"JSON", {"*.json", "*.js"}} gives "*.json *.js|JSON".
        for (size_t i = 0; i < filter.patterns.size(); ++i) filters += (i ? " " : "") + filter.patterns[i];
        filters += "|" + filter.name;
      }
      if (!filters.empty()) argv.push_back(filters);
    } else {
      argv.push_back("--file-selection");
      argv.push_back("--title=" + request.title);
      if (request.save) {
        argv.push_back("--save");
        argv.push_back("--confirm-overwrite");
      }
      if (!start.empty()) argv.push_back("--filename=" + start);
      for (const FileFilter& filter : request.filters) {
        // zenity takes the name, " |", then each pattern after a space. E.g. "JSON | *.json *.js".
        std::string text = filter.name + " |";
        for (const std::string& pattern : filter.patterns) text += " " + pattern;
        argv.push_back("--file-filter=" + text);
      }
    }
    std::optional<CommandResult> result = RunCommand(argv);
    // Either program prints the chosen path on stdout; a non-zero exit is treated as a cancel.
    if (!result || result->status != 0) return std::nullopt;  // cancelled or failed
    std::string path = result->output;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    // Output that still has several lines once trailing newlines are dropped is refused rather
    // than guessed at.
    if (path.empty() || path.find('\n') != std::string::npos) return std::nullopt;
    return path;
  }

 private:
  std::string program_;
};

}  // namespace

// Runs argv[0], found through PATH, with stdout into a pipe and stderr to /dev/null. It reads
// until EOF, then reaps the child. Once 64 KiB have been collected, further chunks are read and
// dropped, so the child never stalls on a full pipe. The status is the exit code, or -1 when a
// signal ended the child.
std::optional<CommandResult> RunCommand(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::nullopt;
  int out[2];
  // O_CLOEXEC keeps both ends out of the child except the dup2 copy on stdout, which dup2 leaves
  // without the flag. Read then sees EOF once the child exits.
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // The program starts with no signal blocked, whatever this process blocks for itself (the
  // signals that end it are read on a thread of their own).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0].c_str(), &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading, or read would never see EOF.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return std::nullopt;
  }
  CommandResult result;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (result.output.size() < 64 * 1024) result.output.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  int status = 0;
  // Retries waitpid whenever a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Empty PATH entries are skipped rather than read as the current folder.
bool ProgramOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::stringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::unique_ptr<FileChooser> MakePortalFileChooser(std::string busAddress) {
  return std::make_unique<PortalFileChooser>(std::move(busAddress));
}

std::unique_ptr<FileChooser> MakeCommandFileChooser(std::string program) {
  return std::make_unique<CommandFileChooser>(std::move(program));
}

// The array order sets the preference: portal, then zenity, then kdialog. The portal's Available
// makes a blocking D-Bus property call.
std::unique_ptr<FileChooser> MakeSystemFileChooser() {
  std::unique_ptr<FileChooser> choosers[] = {MakePortalFileChooser(), MakeCommandFileChooser("zenity"),
                                             MakeCommandFileChooser("kdialog")};
  for (auto& chooser : choosers) {
    if (chooser->Available()) return std::move(chooser);
  }
  return nullptr;
}

}  // namespace vantor
