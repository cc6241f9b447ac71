#include "transport/hid_backend.h"

namespace vantor {

void HidBackendSet::Add(std::shared_ptr<HidBackend> backend) {
  backends_.push_back(std::move(backend));
}

bool HidBackendSet::Enumerate(std::vector<std::string>& paths) {
  bool ok = true;
  for (const auto& backend : backends_) ok = backend->Enumerate(paths) && ok;
  return ok;
}

bool HidBackendSet::OwnsPath(std::string_view path) const { return Owner(path) != nullptr; }

std::shared_ptr<HidConnection> HidBackendSet::Open(std::string_view path, const HidAccess& access,
                                                   std::string* error) {
  HidBackend* owner = Owner(path);
  if (owner == nullptr) {
    if (error != nullptr) *error = "no HID backend serves " + std::string(path);
    return nullptr;
  }
  return owner->Open(path, access, error);
}

bool HidBackendSet::IsPresent(std::string_view path) {
  HidBackend* owner = Owner(path);
  return owner != nullptr && owner->IsPresent(path);
}

HidBackend* HidBackendSet::Owner(std::string_view path) const {
  for (const auto& backend : backends_) {
    if (backend->OwnsPath(path)) return backend.get();
  }
  return nullptr;
}

}  // namespace vantor
