#include "windows/model/skin_change.h"

namespace vantor {

SkinChangedObserver& SkinObserver() {
  // Kept until the process ends: receivers may unregister from their destructors at any time.
  static auto* observer = new SkinChangedObserver;
  return *observer;
}

}  // namespace vantor
