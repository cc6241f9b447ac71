// A recoil pattern file ("ShootData_N.Shoot") as the recoil panel and the mouse page read it: the
// working copy read and restored, every bullet and the spray path read, a bullet written back,
// and the same file offered for import, which must refuse what the check refuses.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "macros/model/recoil_patterns.h"
#include "profiles/model/json_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  const std::string_view text = fuzz::Text(data, size);
  const std::string& folder = fuzz::ScratchFolder();
  static const bool factoryMade = [] {
    ::mkdir((fuzz::ScratchFolder() + "factory").c_str(), 0700);
    for (int n = 0; n < kRecoilPatternCount; ++n) {
      fuzz::PutFile("factory/" + RecoilPatternFileName(n), "{\"Events\":[]}\n");
    }
    return true;
  }();
  (void)factoryMade;
  fuzz::PutFile(RecoilPatternFileName(0), text);
  ReadRecoilPatterns(folder);

  Json::Value document = JsonFile::Parse(text);
  const bool importable = !CheckRecoilDocument(document).has_value();
  for (int bullet = -1; bullet <= kRecoilBulletCount; ++bullet) ReadRecoilBullet(document, bullet);
  RecoilPath(document);
  const RecoilBullet first = ReadRecoilBullet(document, 0);
  WriteRecoilBullet(document, kRecoilBulletCount - 1, first);
  // A bullet written reads back as written.
  if (ReadRecoilBullet(document, kRecoilBulletCount - 1) != first) std::abort();

  RecoilPatternFiles files;
  files.SetWorkingFolder(folder);
  files.SetFactoryFolder(folder + "factory");
  const std::string source = fuzz::PutFile("import.Shoot", text);
  const auto problem = files.Import(1, source);
  if (importable != !problem.has_value() && problem != RecoilFileProblem::WriteFailed) std::abort();
  files.Bullet(1, 0);
  files.StoreBullet(1, 3, first);
  files.RestoreUnreadable();
  fuzz::RemoveFile(RecoilPatternFileName(0) + ".bak");
  return 0;
}
