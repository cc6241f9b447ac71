// ui-preview as a skin author runs it: a layout rendered to PNG at a DPI, and clear failures
// for layouts that do not build, files that do not exist and controls that are not there.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>

#include "ui_test_util.h"

// environ is passed to posix_spawn so the tool runs with the test's own environment.
extern char** environ;

namespace vantor::ui::test {
namespace {

namespace fs = std::filesystem;

const fs::path kPreview = fs::path(VANTOR_BINARY_DIR) / "tools" / "ui-preview";
const fs::path kGallery = fs::path(VANTOR_SOURCE_DIR) / "skin" / "gallery" / "gallery.xml";

// Runs ui-preview with args and waits for it, returning its exit status, or -1 when it cannot be
// started or does not exit normally.
int Preview(std::vector<std::string> args) {
  args.insert(args.begin(), kPreview.string());
  std::vector<char*> argv;
  // The pointers point into args, which lives until this function returns and so outlives the
  // spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The tool's stderr goes to /dev/null so expected failures do not clutter the test output.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

SIZE PngSize(const fs::path& path) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  SIZE size{cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
  cairo_surface_destroy(s);
  return size;
}

class PreviewToolTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Skips rather than fails when the tool is not built or not executable.
    if (::access(kPreview.c_str(), X_OK) != 0) GTEST_SKIP() << "ui-preview is not built";
  }
};

TEST_F(PreviewToolTest, RendersALayoutToPngAtTheAskedDpiWithoutADisplay) {
  const fs::path shot = skinDir / "g.png";
  ASSERT_EQ(Preview({kGallery.string(), "--screenshot", shot.string()}), 0);
  EXPECT_EQ(PngSize(shot), (SIZE{1000, 700}));
  // At 144 DPI the gallery's 1000 x 700 comes out 1.5 times larger, 1500 x 1050; --open and --lang
  // must not change that size.
  ASSERT_EQ(Preview({kGallery.string(), "--dpi", "144", "--open", "device_profile_combo", "--lang",
                     (kGallery.parent_path() / "lang" / "th.xml").string(), "--screenshot", shot.string()}),
            0);
  EXPECT_EQ(PngSize(shot), (SIZE{1500, 1050}));
}

TEST_F(PreviewToolTest, SaysWhatIsWrongInsteadOfShowingNothing) {
  const std::string broken = WriteSkinFile("broken.xml", "<Window><VerticalLayout><Button></Window>");
  const std::string shot = (skinDir / "x.png").string();
  // Exit code 1 is expected for a layout that does not build or a control that is not there, 2 for
  // a missing file, a --dpi of 500 or no arguments.
  EXPECT_EQ(Preview({broken, "--screenshot", shot}), 1);
  EXPECT_EQ(Preview({(skinDir / "missing.xml").string(), "--screenshot", shot}), 2);
  EXPECT_EQ(Preview({kGallery.string(), "--hover", "no_such_control", "--screenshot", shot}), 1);
  EXPECT_EQ(Preview({kGallery.string(), "--dpi", "500"}), 2);
  EXPECT_EQ(Preview({}), 2);
  // None of the failing runs may leave a screenshot behind.
  EXPECT_FALSE(fs::exists(shot));
}

}  // namespace
}  // namespace vantor::ui::test
