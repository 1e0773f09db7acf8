#include "gtk/script_reply.hpp"

#include <utility>

namespace shell::gtk {
namespace {

// Below GTK's layout and drawing (G_PRIORITY_HIGH_IDLE + 10 and + 20), above ordinary idle work.
constexpr int send_priority = G_PRIORITY_HIGH_IDLE + 30;
// How many answers go out at once before the rest wait for the UI thread to run out of work: more than a
// page awaiting its calls one by one ever has between two idle moments, fewer than a frame's worth of time.
constexpr unsigned burst = 16;

void forget(WebKitScriptMessageReply* reply, JSCContext* context) {
  webkit_script_message_reply_unref(reply);
  g_object_unref(context);
}

void send_now(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& envelope) {
  JSCValue* value = jsc_value_new_from_json(context, envelope.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

}  // namespace

ReplyQueue::~ReplyQueue() {
  if (source_) g_source_remove(source_);
  for (const Waiting& answer : waiting_) forget(answer.reply, answer.context);
}

void ReplyQueue::add(WebKitScriptMessageReply* reply, JSCContext* context, std::string envelope) {
  if (!source_) source_ = g_idle_add_full(send_priority, send_all, this, nullptr);
  if (waiting_.empty() && sent_at_once_ < burst) {
    ++sent_at_once_;
    return send_now(reply, context, envelope);
  }
  waiting_.push_back({webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context)), std::move(envelope)});
}

gboolean ReplyQueue::send_all(gpointer data) {
  auto* queue = static_cast<ReplyQueue*>(data);
  queue->source_ = 0;
  queue->sent_at_once_ = 0;
  for (Waiting& answer : std::exchange(queue->waiting_, {})) {
    send_now(answer.reply, answer.context, answer.envelope);
    forget(answer.reply, answer.context);
  }
  return G_SOURCE_REMOVE;
}

ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context, ReplyQueue& queue)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))), queue_(queue) {}

ScriptReply::~ScriptReply() { forget(reply_, context_); }

void ScriptReply::send(std::string envelope) { queue_.add(reply_, context_, std::move(envelope)); }

}  // namespace shell::gtk
