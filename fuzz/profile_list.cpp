// "ProfileList.ini" (a JSON document) as the profile panel and the tools read it: read without
// changes, then taken over by InitList, which mends what it can and writes the list back; the
// same text also comes in as a profile document to import.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "profiles/model/profile_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vantor;
  const std::string_view text = fuzz::Text(data, size);
  static const std::string defaultPath = fuzz::PutFile("default.Json", "{\"Device\":[{}]}\n");
  const std::string listPath = fuzz::PutFile(kProfileListFileName, text);
  ReadProfileListFile(listPath);

  ProfileList list;
  list.SetDeviceKind(2);
  list.SetPaths(fuzz::ScratchFolder(), defaultPath);
  list.InitList();
  list.SelectProfile(list.GetSelectedIndex());
  list.GetCurrentUuid();
  list.ImportProfile(fuzz::PutFile("import.Json", text));
  // Drop the documents the list made so that the folder stays small.
  for (const ProfileEntry& entry : list.Entries()) {
    const std::string path = list.ProfilePath(entry.uuid);
    if (!path.empty()) ::unlink(path.c_str());
  }
  fuzz::RemoveFile(std::string(kProfileListFileName) + ".bak");
  return 0;
}
