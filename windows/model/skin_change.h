#pragma once
// How a background choice travels from the skin frame to the windows that show it: a
// process-wide observer that hands each registered receiver a copy of the choice, in the order
// they registered.

#include <cstdint>
#include <map>
#include <string>

namespace vantor {

// A background: a plain colour, or an image (a skin resource name such as
// "common/background.png", or a full file path).
struct SkinChangedParam {
  bool useColour = false;
  uint32_t colour = 0;  // 0xAARRGGBB, when useColour
  std::string image;    // when !useColour
  bool operator==(const SkinChangedParam&) const = default;
};

template <class Param>
class ObserverImpl;

// Something that takes the broadcasts of one observer.
template <class Param>
class ReceiverImpl {
 public:
  virtual ~ReceiverImpl() {
    if (observer_) observer_->RemoveReceiver(this);
  }
  virtual void Receive(Param param) = 0;
  void SetObserver(ObserverImpl<Param>* observer) { observer_ = observer; }
  ObserverImpl<Param>* GetObserver() const { return observer_; }

 private:
  ObserverImpl<Param>* observer_ = nullptr;
};

template <class Param>
class ObserverImpl {
 public:
  // A null receiver is ignored; each registration takes the next number.
  void AddReceiver(ReceiverImpl<Param>* receiver) {
    if (!receiver) return;
    receivers_[next_++] = receiver;
    receiver->SetObserver(this);
  }
  // Forgets the first registration of receiver.
  void RemoveReceiver(ReceiverImpl<Param>* receiver) {
    for (auto it = receivers_.begin(); it != receivers_.end(); ++it) {
      if (it->second == receiver) {
        receivers_.erase(it);
        if (receiver->GetObserver() == this) receiver->SetObserver(nullptr);
        return;
      }
    }
  }
  // Each receiver gets its own copy, in registration order. A receiver that unregisters while
  // it receives does not disturb the walk.
  void Broadcast(const Param& param) {
    for (auto it = receivers_.begin(); it != receivers_.end();) {
      const int key = it->first;
      ReceiverImpl<Param>* receiver = it->second;
      receiver->Receive(param);
      it = receivers_.upper_bound(key);
    }
  }
  size_t ReceiverCount() const { return receivers_.size(); }

 private:
  std::map<int, ReceiverImpl<Param>*> receivers_;
  int next_ = 0;
};

using SkinChangedObserver = ObserverImpl<SkinChangedParam>;
using SkinChangedReceiver = ReceiverImpl<SkinChangedParam>;

// The one observer of the process, made on first use.
SkinChangedObserver& SkinObserver();

}  // namespace vantor
