#pragma once
// One running instance per user: a lock file in the runtime folder, held while the instance runs
// (the kernel lets go of it when the process ends, however it ends), and a Unix socket beside it
// on which a second start asks the running instance to come to the front.

#include <functional>
#include <memory>
#include <string>

#include "base/thread_slot.h"

namespace vantor {

// $XDG_RUNTIME_DIR when set and absolute, else /tmp; ends with '/'.
std::string RuntimeFolder();

class SingleInstance {
 public:
  enum class Role {
    Primary,    // this process is the running instance
    HandedOff,  // another instance runs and was asked to activate: exit now
  };

  // name: the application name; files are <folder><name>.lock and <name>.sock.
  SingleInstance(std::string name, std::string folder = RuntimeFolder());
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock, or tells the instance that holds it to activate. When the lock cannot be
  // had for another reason (no runtime folder, say) the process runs as if it were the only one.
  Role Acquire();

  // For a process that works beside the program (a command-line tool): takes the same lock
  // without asking anyone to activate and without listening, so the program cannot start to
  // talk to the devices while it is held (a start meanwhile hands off to nobody and exits).
  enum class Hold {
    Held,         // this object holds the lock until it is destroyed
    HeldByOther,  // the program, or another such tool, holds it
    Unavailable,  // the lock file cannot be opened or locked for another reason
  };
  Hold TryHold();
  // Whether the holder of the lock is the program: the program listens on its socket, a tool
  // holding the lock does not.
  bool ProgramListening() const;
  // While primary: onActivate runs on a listener thread whenever another start asks for the
  // front (the caller posts to its UI thread from there).
  void Listen(std::function<void()> onActivate);

  const std::string& LockPath() const { return lockPath_; }
  const std::string& SocketPath() const { return socketPath_; }

 private:
  void Serve(std::stop_token stop, int listener, const std::function<void()>& onActivate);

  std::string lockPath_;
  std::string socketPath_;
  int lockFd_ = -1;
  bool primary_ = false;
  ThreadSlot listener_;
};

}  // namespace vantor
