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
  JSCValue* value = jsc_value_new_string(context, envelope.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

}  // namespace

// GLib asks a source whether it is ready, in order of priority, only until it finds one that is: this one
// is asked only when nothing above its priority has work, which is the moment the UI thread has run out of
// it. Being asked costs nothing, so it stays attached, and it never wakes the thread or shortens its sleep.
struct ReplyQueue::IdleWatch {
  GSource source;
  ReplyQueue* queue;

  static GSourceFuncs funcs;

  static gboolean prepare(GSource* source, gint* timeout) {
    *timeout = -1;
    ReplyQueue& queue = *reinterpret_cast<IdleWatch*>(source)->queue;
    queue.sent_at_once_ = 0;
    return !queue.waiting_.empty();
  }

  static gboolean dispatch(GSource* source, GSourceFunc, gpointer) {
    reinterpret_cast<IdleWatch*>(source)->queue->send_all();
    return G_SOURCE_CONTINUE;
  }
};

GSourceFuncs ReplyQueue::IdleWatch::funcs{&IdleWatch::prepare, nullptr, &IdleWatch::dispatch, nullptr, nullptr, nullptr};

ReplyQueue::~ReplyQueue() {
  if (watch_) {
    g_source_destroy(watch_);
    g_source_unref(watch_);
  }
  for (const Waiting& answer : waiting_) forget(answer.reply, answer.context);
}

void ReplyQueue::add(WebKitScriptMessageReply* reply, JSCContext* context, std::string envelope) {
  if (!watch_) {
    watch_ = g_source_new(&IdleWatch::funcs, sizeof(IdleWatch));
    reinterpret_cast<IdleWatch*>(watch_)->queue = this;
    g_source_set_priority(watch_, send_priority);
    g_source_set_name(watch_, "bridge answers");
    g_source_attach(watch_, nullptr);
  }
  if (waiting_.empty() && sent_at_once_ < burst) {
    ++sent_at_once_;
    return send_now(reply, context, envelope);
  }
  waiting_.push_back({webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context)), std::move(envelope)});
}

void ReplyQueue::send_all() {
  for (Waiting& answer : std::exchange(waiting_, {})) {
    send_now(answer.reply, answer.context, answer.envelope);
    forget(answer.reply, answer.context);
  }
}

ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context, ReplyQueue& queue)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))), queue_(queue) {}

ScriptReply::~ScriptReply() { forget(reply_, context_); }

void ScriptReply::send(std::string envelope) { queue_.add(reply_, context_, std::move(envelope)); }

}  // namespace shell::gtk
