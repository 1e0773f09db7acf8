#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "core/backend.hpp"

namespace shell::detail {

class AppCore;

// The one answer a page call is owed. Any thread may answer; the first answer wins, and the envelope is
// handed to the backend's channel on the UI thread, which owns it.
class PendingReply {
 public:
  PendingReply(std::weak_ptr<AppCore> core, std::unique_ptr<ReplyChannel> channel);
  ~PendingReply();
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(std::string envelope);

 private:
  std::weak_ptr<AppCore> core_;
  std::unique_ptr<ReplyChannel> channel_;
  std::atomic<bool> answered_{false};
};

}  // namespace shell::detail
