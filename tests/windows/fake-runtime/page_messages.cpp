// The page's side of the bridge: the scripts added to every document (the bridge script carries the
// launch's key), the calls a page makes through window.lumetra.core.invoke, and the answers it gets.
#include "bridge_key.hpp"
#include "objects.hpp"
#include "page.hpp"
#include "page_steps.hpp"
#include "trouble.hpp"
#include "ui_thread.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

// {"id": n, "key": K, "cmd": c, "payload": p}, as the bridge's webview2 transport posts it.
Json invoke_message(View& view, const std::string& key, std::string_view command, Json payload) {
  return {{"id", view.next_message_id++}, {"key", key}, {"cmd", command}, {"payload", std::move(payload)}};
}

std::vector<Json> loading_page_calls(View& view) {
  const std::string& key = view.bridge_key;
  return {invoke_message(view, key, "greet", {{"name", "Wine"}}),
          invoke_message(view, key, "greet", Json::object()),
          // A caller without the key: the shell must not answer it.
          invoke_message(view, other_key(key), "greet", {{"name", "Wine"}}),
          invoke_message(view, key, "set_complete", {{"task", "frontend"}})};
}

std::vector<Json> remote_page_calls(View& view) {
  const std::string& key = view.bridge_key;
  return {invoke_message(view, key, "plugin:event|listen", Json::object()),
          invoke_message(view, key, "greet", {{"name", "Remote"}})};
}

}  // namespace

bool current(const View& view, std::uint64_t navigation) { return !view.closed && view.navigation == navigation; }

bool setting_on(const View& view, std::string_view name) {
  const auto found = view.settings.find(std::string(name));
  return found == view.settings.end() || found->second.get<bool>();
}

void add_script(View& view, std::wstring script, Held handler) {
  const int number = ++view.scripts_added;
  const auto key = bridge_key_in(script);
  if (key && view.bridge_key.empty()) view.bridge_key = *key;
  Json event = view_fields(view);
  event["script"] = number;
  event["length"] = script.size();
  event["key"] = key ? Json(*key) : Json(nullptr);
  const std::string text = to_utf8(script);
  event["file"] = write_side_file("view" + std::to_string(view.index) + "-script" + std::to_string(number) + ".js",
                                  std::as_bytes(std::span(text)));
  log_event("init_script", std::move(event));
  ++view.scripts_unanswered;
  later(10, [&view, handler = std::move(handler), number] {
    --view.scripts_unanswered;
    log_event("init_script_answered", {{"view", view.index}, {"script", number}});
    const std::wstring id = std::to_wstring(number);
    if (handler) invoke_handler(handler.get(), S_OK, id.c_str());
  });
}

void run_page(View& view, std::uint64_t navigation) {
  if (!current(view, navigation)) return;
  view.page_ready = true;
  Json event = view_fields(view);
  event["uri"] = to_utf8(view.source);
  event["key"] = view.bridge_key;
  log_event("page_loaded", std::move(event));
  complete_pending_navigation(view, true, 0);
  page_loaded(view);
  if (view.shown) schedule_paint(view);
  if (!setting_on(view, "IsScriptEnabled")) return;
  // Another local page in the main window (the program's own) makes none of the loading page's calls.
  const auto calls = !is_local_page(view.source)   ? remote_page_calls(view)
                     : is_local_page(view.first_uri) ? loading_page_calls(view)
                                                     : std::vector<Json>{};
  unsigned delay = 10;
  for (const Json& call_message : calls) {
    later(delay, [&view, navigation, call_message] { send_page_message(view, navigation, call_message); });
    delay += 20;
  }
  if (is_local_page(view.source)) return;
  // The remote page then tries to reach the local pages, in its own view and in a new window, in both forms
  // of their address.
  for (const wchar_t* local : {L"http://lumetra.localhost/index.html", L"https://lumetra.localhost/index.html"}) {
    later(delay, [&view, navigation, local] {
      page_opens_window(view, navigation, WindowRequest{local, false, std::nullopt, {}});
    });
    later(delay + 10, [&view, navigation, local] { page_navigates(view, navigation, local); });
    delay += 20;
  }
  reach_beyond(view, navigation, delay, 20);
}

void send_page_message(View& view, std::uint64_t navigation, const Json& message) {
  if (!current(view, navigation)) return;
  if (view.scripts_held) {
    log_event("message_held", {{"view", view.index}, {"json", message}});
    view.held_steps.push_back([&view, navigation, message] { send_page_message(view, navigation, message); });
    return;
  }
  Json event = view_fields(view);
  event["json"] = message;
  event["source"] = to_utf8(view.source);
  event["document"] = view.document;
  // With web messages off, postMessage throws in the page and nothing arrives.
  if (!setting_on(view, "IsWebMessageEnabled")) {
    log_event("message_blocked", std::move(event));
    return;
  }
  const auto handlers = handlers_for(view, "add_WebMessageReceived");
  event["handlers"] = handlers.size();
  log_event("message", std::move(event));
  void* args = make_web_message_args(view.source, to_wide(message.dump()));
  for (const Held& handler : handlers) invoke_handler(handler.get(), view.webview, args);
  release(args);
}

HRESULT post_answer(View& view, LPCWSTR json) {
  const std::string text = to_utf8(json);
  Json parsed = Json::parse(text, nullptr, false);
  Json event = view_fields(view);
  event["text"] = text;
  event["json"] = parsed.is_discarded() ? Json(nullptr) : std::move(parsed);
  if (view.closed) {
    event["method"] = "PostWebMessageAsJson";
    log_event("after_close", std::move(event));
    return closed_view_result;
  }
  const bool allowed = setting_on(view, "IsWebMessageEnabled");
  if (!allowed) event["refused"] = true;
  // It reaches the document current when it is delivered: once a navigation is under way, the next one,
  // which may be another site's.
  event["document"] = view.document + (view.pending_navigation ? 1 : 0);
  log_event("answer", std::move(event));
  return allowed ? S_OK : E_ACCESSDENIED;
}

}  // namespace fake
