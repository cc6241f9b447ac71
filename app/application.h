#pragma once
// The program from start to end: fonts, registered messages, one instance per user, the skin,
// the main window over the real devices (and the simulated ones with --demo), the message loop;
// and the automation and screenshot modes that run the same program without a person.

#include <optional>
#include <string>
#include <vector>

namespace vantor {

struct ApplicationOptions {
  bool demo = false;            // attach the simulated mouse and mouse pad
  std::string script;           // run this automation script, then end
  std::string screenshot;       // render the main window to this PNG, then end
  int screenshotDelayMs = 1500; // how long the program runs before the screenshot
  bool help = false;
};

// Parses the command line; nothing with error set for a bad one.
std::optional<ApplicationOptions> ParseApplicationArgs(const std::vector<std::string>& args, std::string* error);
std::string ApplicationUsage();

// Points the toolkit at the program folder's skin, loads its resource index and registers the
// program's control classes. False when the skin's resource index cannot be read.
bool SetUpResources(const std::string& programFolder);

// Runs the program. The exit status is 0, except for a script with a failed line (1) and a
// program that could not start (kExitStartFailed, with a line on standard error).
// The exit status when the program cannot start at all (no skin, no display, no main window).
inline constexpr int kExitStartFailed = 3;
int RunApplication(const ApplicationOptions& options);

}  // namespace vantor
