#pragma once

#include <webkit2/webkit2.h>

#include "core/backend.hpp"

namespace shell::gtk {

// Answers one bridge call through WebKit's script-message reply: the envelope becomes a JavaScript value
// by JSON parsing, so no answer is ever run as script.
class ScriptReply final : public detail::ReplyChannel {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~ScriptReply() override;
  ScriptReply(const ScriptReply&) = delete;
  ScriptReply& operator=(const ScriptReply&) = delete;

  void send(std::string envelope) override;

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

}  // namespace shell::gtk
