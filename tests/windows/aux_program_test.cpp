// The built program driven by scripts through its auxiliary windows, and started again to see
// what it kept.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/folders.h"
#include "platform/ini_file.h"
#include "tests/app/app_test_util.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;

// The built program under test; SetUp skips every test here when this file is absent, so a tree
// that has not built it does not fail.
const std::string kProgram = std::string(VANTOR_BINARY_DIR) + "/bin/vantor-t518";
// Scripts kept with the sources; RunScript takes a full path, so the first test joins this folder
// with each name, while RunLines writes its own script into the home.
const std::string kScripts = std::string(VANTOR_SOURCE_DIR) + "/tests/automation/scripts/";

class AuxProgramTest : public ::testing::Test {
 protected:
  // Setting these here is enough because the forked child inherits the environment through execl.
  // Unsetting LC_ALL and LC_MESSAGES matters because either would override LANG, and the program's
  // language must come from LANG alone.
  void SetUp() override {
    if (!fs::exists(kProgram)) GTEST_SKIP() << "the program is not built";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
  }

  // Runs the program with a script in the temporary home (its working folder); the exit status.
  int RunScript(const std::string& script) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Exit codes 126 and 127 separate a failed chdir or freopen from a failed exec; any of them
      // is nonzero, so the test's check for 0 fails.
      if (chdir(home.Root().c_str()) != 0) _exit(126);
      const std::string errors = (home.Root() / "stderr.txt").string();
      // Appending, not truncating, lets several runs in one test pile up in one file, so Errors()
      // after the loop of scripts holds the output of all of them.
      if (!freopen(errors.c_str(), "a", stderr)) _exit(126);
      execl(kProgram.c_str(), kProgram.c_str(), "--demo", "--script", script.c_str(), static_cast<char*>(nullptr));
      // _exit rather than exit, so the child does not run the parent's atexit handlers or flush
      // its copied stdio buffers a second time.
      _exit(127);
    }
    // Polls every 20 ms and counts only the sleeps, giving the program about a minute (3000 polls)
    // before it is treated as hung.
    for (int waited = 0; waited < 60000; waited += 20) {
      int status = 0;
      // A signal death is reported the way shells do, 128 plus the signal, e.g. SIGSEGV gives 139,
      // so it cannot be mistaken for an exit status.
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // On timeout the child is killed and reaped so no zombie is left, and -1 tells the caller that
    // it never finished.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  int RunLines(const std::string& lines) {
    const fs::path script = home.Root() / "lines.script";
    // The temporary stream is closed and flushed at the end of this statement, before the program
    // is started to read the file.
    std::ofstream(script) << lines;
    return RunScript(script.string());
  }
  std::string Errors() const {
    std::ifstream in(home.Root() / "stderr.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Reads the SKINIMAGE section of main.ini in the temporary home; a missing key comes back as "-"
  // rather than an empty string.
  std::string Ini(const char* key) const {
    return GetPrivateProfileString("SKINIMAGE", key, "-", (home.Root() / "data" / kApplicationName / "main.ini").string());
  }
  // A picture of width x height (PNG) of one colour.
  static bool PictureWithColour(const fs::path& path, int width, int height, double r, double g, double b) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Success depends only on the PNG write; the surface is destroyed either way.
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
  }
  // Size of a PNG written by a script, 0 x 0 when it is missing.
  std::pair<int, int> PictureSize(const char* name) const {
    // Cairo reports a missing or unreadable PNG through the surface status rather than a null
    // pointer, so the status check is what yields 0 x 0.
    cairo_surface_t* s = cairo_image_surface_create_from_png((home.Root() / name).c_str());
    std::pair<int, int> size{0, 0};
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) size = {cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
    cairo_surface_destroy(s);
    return size;
  }

  app_test::TempHome home;
};

TEST_F(AuxProgramTest, TheAuxiliaryWindowScriptsPassAndTakeTheirPictures) {
  // Fixtures in the home, the working folder the scripts run in: one real picture and one text
  // file that only has a picture's name.
  ASSERT_TRUE(PictureWithColour(home.Root() / "picture.png", 400, 400, 0.2, 0.4, 0.8));
  std::ofstream(home.Root() / "not-a-picture.png") << "plain text with a picture's name";
  struct Case {
    const char* script;
    std::vector<std::pair<const char*, std::pair<int, int>>> pictures;
  } cases[] = {
      {"settings.script", {{"settings_en.png", {630, 500}}, {"settings_th.png", {630, 500}}}},
      {"about.script", {{"about_en.png", {800, 572}}, {"about_th.png", {800, 572}}}},
      {"skin.script", {{"skin_en.png", {344, 276}}, {"main_picture.png", {1000, 640}}}},
  };
  for (const Case& c : cases) {
    // Each script must exit with 0; on failure the message carries all stderr gathered so far.
    EXPECT_EQ(RunScript(kScripts + c.script), 0) << c.script << "\n" << Errors();
    for (const auto& [name, size] : c.pictures) EXPECT_EQ(PictureSize(name), size) << name;
  }
  // The bad picture was said, and the last choice is what main.ini keeps.
  EXPECT_NE(Errors().find("message box: skin_picture_not_png"), std::string::npos) << Errors();
  // These values are from the last choice made by the last script, since each choice overwrites
  // main.ini.
  EXPECT_EQ(Ini("FLAGS"), "1");
  EXPECT_EQ(Ini("IMAGE"), "bg/forest.png");
}

TEST_F(AuxProgramTest, TheLanguageAndTheBackgroundSurviveARestart) {
  ASSERT_TRUE(PictureWithColour(home.Root() / "mine.png", 300, 200, 0.9, 0.3, 0.1));
  // First start: pick language entry 10 in settings, check the caption, queue mine.png for the
  // file chooser and choose a custom background.
  ASSERT_EQ(RunLines("wait 200\n"
                     "notify click setbtn\n"
                     "set settings:Language_combox_info select-index 10\n"
                     "close settings\n"
                     "expect app_caption text \"ДРАЙВЕР ИГРОВОЙ МЫШИ VANTOR\"\n"
                     "choose-file mine.png\n"
                     "notify click skinbtn\n"
                     "notify click skin:skin_Custom\n"
                     "quit\n"),
            0)
      << Errors();
  // FLAGS 3 marks an own picture, kept as its absolute path in the home.
  EXPECT_EQ(Ini("FLAGS"), "3");
  EXPECT_EQ(Ini("IMAGE"), (home.Root() / "mine.png").string());
  // Second start: the caption and the own picture must both have been read back from main.ini;
  // then colour swatch 0 replaces the picture.
  EXPECT_EQ(RunLines("wait 200\n"
                     "expect app_caption text \"ДРАЙВЕР ИГРОВОЙ МЫШИ VANTOR\"\n"
                     "expect root image \"" + (home.Root() / "mine.png").string() + "\"\n"
                     "notify click skinbtn\n"
                     "notify click skin:skin_color\n"
                     "notify click skin:skin_color_btn#0\n"
                     "quit\n"),
            0)
      << Errors();
  // Third start: the swatch colour from the previous run is expected as the root colour, and no
  // background image is left.
  EXPECT_EQ(RunLines("wait 200\nexpect root bkcolor 0xFF121419\nexpect root image \"\"\nquit\n"), 0) << Errors();
  // A kept picture that has gone since: the layout's own background.
  const std::string ini = (home.Root() / "data" / kApplicationName / "main.ini").string();
  // main.ini is edited by hand to name gone.png, a file that was never created, so the next start
  // has to fall back.
  ASSERT_TRUE(WritePrivateProfileString("SKINIMAGE", "FLAGS", "3", ini));
  ASSERT_TRUE(WritePrivateProfileString("SKINIMAGE", "IMAGE", (home.Root() / "gone.png").string(), ini));
  EXPECT_EQ(RunLines("wait 200\nexpect root image common/background.png\nquit\n"), 0) << Errors();
}

}  // namespace
}  // namespace vantor
