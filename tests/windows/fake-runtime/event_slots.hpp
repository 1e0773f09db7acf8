// add_X / remove_X pairs: the handler is kept (with a reference) under the name of its add_ method and a
// token, and every registration is logged. Events the fake raises find their handlers by that name.
#pragma once

#include <string_view>

#include "com_object.hpp"
#include "view.hpp"

namespace fake {

HRESULT add_handler(View& view, std::string_view method, void* handler, EventToken* token);
HRESULT remove_handler(View& view, std::string_view method, EventToken token);

// Self provides view_of(face).
template <class Self, std::size_t Slot>
HRESULT STDMETHODCALLTYPE add_handler_slot(void* face, void* handler, EventToken* token) {
  return add_handler(Self::view_of(face), Self::methods[Slot], handler, token);
}

template <class Self, std::size_t Slot>
HRESULT STDMETHODCALLTYPE remove_handler_slot(void* face, EventToken token) {
  return remove_handler(Self::view_of(face), Self::methods[Slot], token);
}

// Puts the pair whose add_ method sits at slot Add (its remove_ follows it in every interface).
template <class Self, std::size_t Add, class Table>
void fill_event_pair(Table& table) {
  static_assert(Self::methods[Add].starts_with("add_"));
  static_assert(Self::methods[Add + 1].starts_with("remove_") &&
                Self::methods[Add + 1].substr(7) == Self::methods[Add].substr(4));
  table[Add] = to_slot(&add_handler_slot<Self, Add>);
  table[Add + 1] = to_slot(&remove_handler_slot<Self, Add + 1>);
}

}  // namespace fake
