/*
 * Keeps the process-wide list of views and the helpers the other parts use to find views, log
 * calls on them and collect their handlers. Views are added but not removed; closing only marks
 * them, so an index or a pointer to a view stays usable. The first address loaded into a view
 * decides whether it counts as loading or main.
 */
#include "view.hpp"

#include <memory>

namespace fake {
namespace {

// A view's index is its position here. The unique_ptr keeps each View at its address when the
// vector grows, which the references held by timers and COM objects rely on.
std::vector<std::unique_ptr<View>> views;
// Raised before use, so the first token is 1 and 0 is not handed out.
std::int64_t last_token = 0;

bool starts_with(std::wstring_view text, std::wstring_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

View& add_view(HWND parent) {
  auto view = std::make_unique<View>();
  view->index = static_cast<int>(views.size());
  view->parent = parent;
  views.push_back(std::move(view));
  return *views.back();
}

View* view_at(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= views.size()) return nullptr;
  return views[static_cast<std::size_t>(index)].get();
}

// A snapshot of pointers: a caller's loop stays valid if a view is added while it runs.
std::vector<View*> all_views() {
  std::vector<View*> list;
  for (const auto& view : views) list.push_back(view.get());
  return list;
}

Json view_fields(const View& view) { return {{"view", view.index}, {"parent", window_state(view.parent)}}; }

// The call is logged even on a closed view; the result tells the caller whether to go on. A given
// field replaces a view field of the same name.
bool record_call(View& view, std::string_view method, Json fields) {
  Json event = view_fields(view);
  event["method"] = method;
  for (auto& [key, value] : fields.items()) event[key] = std::move(value);
  log_event(view.closed ? "after_close" : "call", std::move(event));
  return !view.closed;
}

void check_set_up_in_time(const View& view, std::string_view what) {
  if (view.given_as_new_window) log_event("set_after_new_window", {{"view", view.index}, {"what", what}});
}

std::int64_t new_token() { return ++last_token; }

// Handlers come in ascending token order, since the map is sorted by token.
std::vector<Held> handlers_for(const View& view, std::string_view method) {
  std::vector<Held> found;
  for (const auto& [token, registration] : view.handlers)
    if (registration.method == method) found.push_back(registration.handler);
  return found;
}

void release_handlers(View& view) {
  // Moved out first: a handler's Release may call back into the fake.
  auto released = std::move(view.handlers);
  // A moved-from map is only promised to be in a valid state, not to be empty.
  view.handlers.clear();
  released.clear();
}

// The slash after the host is part of the prefix, so a longer host name that merely begins the
// same way does not match.
bool is_local_page(std::wstring_view uri) {
  return starts_with(uri, L"http://lumetra.localhost/") || starts_with(uri, L"https://lumetra.localhost/");
}

bool is_loading_view(const View& view) { return is_local_page(view.first_uri); }
// A view with nothing loaded yet is neither main nor loading.
bool is_main_view(const View& view) { return !view.first_uri.empty() && !is_local_page(view.first_uri); }

}  // namespace fake
