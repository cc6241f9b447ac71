/*
 * Tests the file choosers: command-line programs replaced by a shell script first on PATH, the
 * signal mask that started programs inherit, and the desktop portal played by a fake service on a
 * private D-Bus. The script records its arguments and answers from files the test writes, so each
 * test checks both what was asked and how the answer becomes a path. FakePortal serves the portal
 * interface on its own thread and answers each request with a Response signal carrying the URI it
 * was given.
 */
#include "platform/file_chooser.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "tests/platform/private_bus.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;

// A folder with a fake chooser program first on PATH: it writes its arguments, one per line,
// to args.txt and answers with the path in answer.txt and the status in status.txt.
class FakeChooserProgram {
 public:
  explicit FakeChooserProgram(const std::string& name) {
    char pattern[] = "/tmp/vantor-chooser-XXXXXX";
    folder_ = mkdtemp(pattern);
    const std::string script = folder_ + "/" + name;
    // The script truncates args.txt on every run, so Arguments shows only the latest call.
    std::ofstream(script) << "#!/bin/sh\n"
                             "d=$(dirname \"$0\")\n"
                             ": > \"$d/args.txt\"\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$d/args.txt\"; done\n"
                             "cat \"$d/answer.txt\"\n"
                             "exit $(cat \"$d/status.txt\")\n";
    // Owner read, write and execute make the script runnable.
    fs::permissions(script, fs::perms::owner_all);
    oldPath_ = getenv("PATH");
    // Prepending puts the script ahead of any real program of the same name; the change applies to
    // the whole process until the destructor restores it.
    setenv("PATH", (folder_ + ":" + oldPath_).c_str(), 1);
    // Until a test says otherwise, the program answers as a cancelled dialog.
    Answer("", 1);
  }
  ~FakeChooserProgram() {
    setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(folder_);
  }
  void Answer(const std::string& path, int status) {
    // Written verbatim; tests add the trailing newline a real chooser prints.
    std::ofstream(folder_ + "/answer.txt") << path;
    std::ofstream(folder_ + "/status.txt") << status;
  }
  std::vector<std::string> Arguments() const {
    std::ifstream in(folder_ + "/args.txt");
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    return args;
  }

 private:
  std::string folder_;
  std::string oldPath_;
};

FileChooserRequest ExportRequest() {
  FileChooserRequest request;
  request.save = true;
  request.title = "Export";
  request.filters = {{"Profile Files(*.json)", {"*.json"}}};
  request.suggestedName = "my profile.json";
  request.folder = "/home/user";
  return request;
}

TEST(CommandFileChooser, ZenityGetsTheRequestAsArgumentsAndItsAnswerIsThePath) {
  FakeChooserProgram zenity("zenity");
  auto chooser = MakeCommandFileChooser("zenity");
  ASSERT_TRUE(chooser->Available());
  zenity.Answer("/home/user/my profile.json\n", 0);
  // The chooser joins folder and suggested name and strips the output's trailing newline.
  EXPECT_EQ(chooser->Choose(ExportRequest()), "/home/user/my profile.json");
  EXPECT_EQ(zenity.Arguments(),
            (std::vector<std::string>{"--file-selection", "--title=Export", "--save", "--confirm-overwrite",
                                      "--filename=/home/user/my profile.json",
                                      "--file-filter=Profile Files(*.json) | *.json"}));
  // A non-zero status counts as cancelled.
  zenity.Answer("", 1);  // cancelled
  EXPECT_EQ(chooser->Choose(ExportRequest()), std::nullopt);
}

TEST(CommandFileChooser, KdialogTakesItsOwnFilterForm) {
  FakeChooserProgram kdialog("kdialog");
  auto chooser = MakeCommandFileChooser("kdialog");
  FileChooserRequest request = ExportRequest();
  request.save = false;
  kdialog.Answer("/tmp/a.json\n", 0);
  EXPECT_EQ(chooser->Choose(request), "/tmp/a.json");
  // kdialog gets the folder with a trailing slash and the filter as pattern|name, and the
  // suggested name is not passed when opening.
  EXPECT_EQ(kdialog.Arguments(),
            (std::vector<std::string>{"--title", "Export", "--getopenfilename", "/home/user/",
                                      "*.json|Profile Files(*.json)"}));
}

TEST(CommandFileChooser, AMissingProgramIsNotAvailable) {
  EXPECT_FALSE(MakeCommandFileChooser("no-such-chooser-program")->Available());
  EXPECT_EQ(MakeCommandFileChooser("no-such-chooser-program")->Choose(ExportRequest()), std::nullopt);
}

// The program blocks the signals that end it and reads them itself; a program it starts must not
// inherit that, or a dialog left open would outlive a logout.
TEST(RunCommand, TheProgramStartsWithNoSignalBlocked) {
  sigset_t ending, before;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  // Blocks the two ending signals on this thread before starting the child.
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &ending, &before), 0);
  // grep reads its own /proc/self/status, so the line shows the mask the child started with.
  const std::optional<CommandResult> result = RunCommand({"grep", "^SigBlk:", "/proc/self/status"});
  // The old mask is restored before any assertion can return early.
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->status, 0);
  EXPECT_EQ(result->output, "SigBlk:\t0000000000000000\n");
}

// Plays the desktop portal: answers every request with the URI it is given, on the request
// path the client expects.
class FakePortal {
 public:
  FakePortal(const std::string& address, std::string uri) : bus_(bus_test::Connect(address)), uri_(std::move(uri)) {
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_PROPERTY("version", "u", FakePortal::Version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_METHOD("OpenFile", "ssa{sv}", "o", FakePortal::Ask, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("SaveFile", "ssa{sv}", "o", FakePortal::Ask, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/portal/desktop",
                             "org.freedesktop.portal.FileChooser", table, this);
    sd_bus_request_name(bus_, "org.freedesktop.portal.Desktop", 0);
    // Dispatches until nothing is pending, then waits up to 20000 microseconds so a stop request
    // is seen within that time.
    thread_ = std::jthread([this](std::stop_token stop) {
      while (!stop.stop_requested()) {
        if (sd_bus_process(bus_, nullptr) > 0) continue;
        sd_bus_wait(bus_, 20000);
      }
    });
  }
  ~FakePortal() {
    // The thread is stopped and joined before the bus is closed, since the thread still uses it.
    thread_.request_stop();
    thread_.join();
    sd_bus_flush_close_unref(bus_);
  }
  std::pair<std::string, std::string> MethodAndTitle() {
    std::lock_guard lock(mutex_);
    return {method_, title_};
  }

 private:
  static int Version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    // The property is declared const, so its value is read once per client.
    return sd_bus_message_append(reply, "u", 3u);
  }
  static int Ask(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<FakePortal*>(userdata);
    const char* parent = nullptr;
    const char* title = nullptr;
    // Reads the parent window and title; the title is recorded for MethodAndTitle.
    sd_bus_message_read(m, "ss", &parent, &title);
    {
      std::lock_guard lock(self->mutex_);
      self->title_ = title ? title : "";
      self->method_ = sd_bus_message_get_member(m);
    }
    std::string token;
    sd_bus_message_enter_container(m, 'a', "{sv}");
    // Walks the options dictionary looking only for handle_token and skips every other value.
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* key = nullptr;
      sd_bus_message_read(m, "s", &key);
      if (key && std::string(key) == "handle_token") {
        const char* value = nullptr;
        sd_bus_message_read(m, "v", "s", &value);
        token = value ? value : "";
      } else {
        sd_bus_message_skip(m, "v");
      }
      sd_bus_message_exit_container(m);
    }
    // Drops the leading ':' of the unique name and turns dots into underscores, e.g. ":1.42"
    // becomes "1_42", to build the request path.
    std::string sender = sd_bus_message_get_sender(m) + 1;
    for (char& c : sender) {
      if (c == '.') c = '_';
    }
    const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    // The reply comes before the Response signal, so a client that subscribes to the path before
    // calling receives the answer.
    sd_bus_reply_method_return(m, "o", path.c_str());
    sd_bus_message* signal = nullptr;
    sd_bus_message_new_signal(self->bus_, &signal, path.c_str(), "org.freedesktop.portal.Request", "Response");
    // Response code 0 with a uris entry holding the one configured URI.
    sd_bus_message_append(signal, "u", 0u);
    sd_bus_message_open_container(signal, 'a', "{sv}");
    sd_bus_message_open_container(signal, 'e', "sv");
    sd_bus_message_append(signal, "s", "uris");
    sd_bus_message_open_container(signal, 'v', "as");
    sd_bus_message_append(signal, "as", 1, self->uri_.c_str());
    sd_bus_message_close_container(signal);
    sd_bus_message_close_container(signal);
    sd_bus_message_close_container(signal);
    sd_bus_send(self->bus_, signal, nullptr);
    sd_bus_message_unref(signal);
    // Returning a positive value tells sd-bus the method was handled and replied to.
    return 1;
  }
  sd_bus* bus_;
  std::string uri_;
  std::mutex mutex_;
  std::string method_;
  std::string title_;
  std::jthread thread_;
};

TEST(PortalFileChooser, AsksThePortalAndTurnsTheAnsweredUriIntoAPath) {
  bus_test::PrivateBus bus;
  if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
  auto chooser = MakePortalFileChooser(bus.Address());
  // No process owns the portal's name yet, so the chooser reports itself unavailable.
  EXPECT_FALSE(chooser->Available());  // no portal on the bus yet

  FakePortal portal(bus.Address(), "file:///home/user/my%20profile.json");
  ASSERT_TRUE(chooser->Available());
  // The URI's %20 is decoded to a space; a save request reaches SaveFile with the request's title.
  EXPECT_EQ(chooser->Choose(ExportRequest()), "/home/user/my profile.json");
  EXPECT_EQ(portal.MethodAndTitle(), std::make_pair(std::string("SaveFile"), std::string("Export")));
}

}  // namespace
}  // namespace vantor
