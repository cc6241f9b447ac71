#pragma once
// A write or read sequence of one device, from its begin (0x01) to its end (0x02). Whatever path
// leaves the sequence, a begun one is ended while the channel is still opened, so the device is
// never left waiting in the middle of a transfer.

#include "transport/report_channel.h"

namespace vantor {

class CommandSequence {
 public:
  explicit CommandSequence(ReportChannel& channel) : channel_(channel) {}
  ~CommandSequence() {
    if (begun_ && channel_.IsOpened()) channel_.CmdEnd();
  }
  CommandSequence(const CommandSequence&) = delete;
  CommandSequence& operator=(const CommandSequence&) = delete;

  // The device may have taken the begin even when its answer went astray: it counts as begun.
  void Begin() {
    channel_.CmdBegin();
    begun_ = true;
  }
  void End() {
    begun_ = false;
    channel_.CmdEnd();
  }

 private:
  ReportChannel& channel_;
  bool begun_ = false;
};

}  // namespace vantor
