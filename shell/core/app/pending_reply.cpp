#include "core/app/pending_reply.hpp"

#include "core/app/app_core.hpp"

namespace shell::detail {

PendingReply::PendingReply(std::weak_ptr<AppCore> core, std::unique_ptr<ReplyChannel> channel,
                           std::optional<std::uint64_t> call_id)
    : core_(std::move(core)), channel_(std::move(channel)), call_id_(call_id) {}

PendingReply::~PendingReply() {
  // A call that was never answered stays pending in the page. The channel still has to die on the UI
  // thread, which owns the engine objects inside it, unless the loop has already ended.
  if (!channel_) return;
  auto core = core_.lock();
  if (!core || core->on_ui_thread()) return;
  std::shared_ptr<ReplyChannel> channel(channel_.release());
  core->post([channel] {});
}

void PendingReply::answer(std::string envelope) {
  if (answered_.exchange(true)) return;
  auto core = core_.lock();
  if (!core) return;
  if (core->on_ui_thread()) {
    channel_->send(std::move(envelope));
    channel_.reset();
    return;
  }
  std::shared_ptr<ReplyChannel> channel(channel_.release());
  core->post([channel, envelope = std::move(envelope)]() mutable { channel->send(std::move(envelope)); });
}

}  // namespace shell::detail
