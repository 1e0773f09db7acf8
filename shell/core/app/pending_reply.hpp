#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/backend.hpp"

namespace shell::detail {

class AppCore;

// The one answer a page call is owed. Any thread may answer; the first answer wins, and the envelope is
// handed to the backend's channel on the UI thread, which owns it.
class PendingReply {
 public:
  PendingReply(std::weak_ptr<AppCore> core, std::unique_ptr<ReplyChannel> channel,
               std::optional<std::uint64_t> call_id = std::nullopt);
  ~PendingReply();
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(std::string envelope);
  // The transport's number for the call, which its answer must carry.
  std::optional<std::uint64_t> call_id() const { return call_id_; }

 private:
  std::weak_ptr<AppCore> core_;
  std::unique_ptr<ReplyChannel> channel_;
  std::optional<std::uint64_t> call_id_;
  std::atomic<bool> answered_{false};
};

}  // namespace shell::detail
