/*
 * Registers and removes the program's event handlers for a view. Both functions work on the view's
 * handler map, keyed by token, where each entry holds a reference and the name of the add method
 * it came through. Adding is refused once the view is closed, while removing still works.
 */
#include "event_slots.hpp"

namespace fake {

HRESULT add_handler(View& view, std::string_view method, void* handler, EventToken* token) {
  if (!handler || !token) return E_POINTER;
  if (view.closed) {
    log_event("after_close", {{"view", view.index}, {"method", method}});
    return closed_view_result;
  }
  token->value = new_token();
  view.handlers.emplace(token->value, HandlerRegistration{method, Held(handler)});
  log_event("add_handler", {{"view", view.index}, {"method", method}, {"token", token->value}});
  return S_OK;
}

HRESULT remove_handler(View& view, std::string_view method, EventToken token) {
  const auto found = view.handlers.find(token.value);
  // Strips "add_" and "remove_", so add_GotFocus matches remove_GotFocus. A token given to another
  // event's remove method counts as unknown and its handler stays.
  const bool known = found != view.handlers.end() && found->second.method.substr(4) == method.substr(7);
  log_event("remove_handler", {{"view", view.index}, {"method", method}, {"token", token.value}, {"known", known}});
  if (known) {
    // Released after the map no longer holds it: its Release may call back into the fake.
    const Held handler = std::move(found->second.handler);
    view.handlers.erase(found);
  }
  // An unknown token also gets S_OK; only "known" in the log shows it.
  return S_OK;
}

}  // namespace fake
