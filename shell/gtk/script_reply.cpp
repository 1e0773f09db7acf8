#include "gtk/script_reply.hpp"

namespace shell::gtk {

ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

ScriptReply::~ScriptReply() {
  webkit_script_message_reply_unref(reply_);
  g_object_unref(context_);
}

void ScriptReply::send(std::string envelope) {
  JSCValue* value = jsc_value_new_from_json(context_, envelope.c_str());
  webkit_script_message_reply_return_value(reply_, value);
  g_object_unref(value);
}

}  // namespace shell::gtk
