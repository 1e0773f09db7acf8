#pragma once

#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "core/backend.hpp"

namespace shell::gtk {

// Answers go out at once, unless the UI thread has answered a burst of calls without once running out of
// work: then they wait and go out together once it has nothing more urgent, the windows' drawing
// included. WebKit hands the UI thread a page's messages ahead of its drawing, and a page that calls as
// fast as it is answered would keep it from drawing at all; an answer held back until the thread has
// drawn also holds back the bridge's next call (it keeps only a few with the shell at a time).
class ReplyQueue {
 public:
  ReplyQueue() = default;
  ~ReplyQueue();
  ReplyQueue(const ReplyQueue&) = delete;
  ReplyQueue& operator=(const ReplyQueue&) = delete;

  // Takes its own references to `reply` and `context`.
  void add(WebKitScriptMessageReply* reply, JSCContext* context, std::string envelope);

 private:
  struct IdleWatch;
  struct Waiting {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    std::string envelope;
  };
  void send_all();
  std::vector<Waiting> waiting_;
  // Answers sent at once since the UI thread last ran out of work.
  unsigned sent_at_once_ = 0;
  GSource* watch_ = nullptr;
};

// Answers one bridge call through WebKit's script-message reply: the envelope goes back as its JSON text,
// which the bridge parses, so no answer is ever run as script.
class ScriptReply final : public detail::ReplyChannel {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context, ReplyQueue& queue);
  ~ScriptReply() override;
  ScriptReply(const ScriptReply&) = delete;
  ScriptReply& operator=(const ScriptReply&) = delete;

  void send(std::string envelope) override;

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  ReplyQueue& queue_;
};

}  // namespace shell::gtk
