// COM objects as plain tables of function pointers. The fake's objects are not derived from any C++
// declaration of the interfaces: each vtable is an array filled at the slot numbers of the facts sheet,
// so that a method the program's own declarations put out of place reaches the wrong entry here and a
// test fails, instead of both sides agreeing with the same mistake.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "event_log.hpp"
#include "handler_watch.hpp"
#include "interface_ids.hpp"
#include "method_tables.hpp"

namespace fake {

using Slot = void (*)();

template <class Function>
Slot to_slot(Function* function) {
  return reinterpret_cast<Slot>(function);
}

// What a caller holds a pointer to: the table first, as COM requires, then the C++ object behind it.
struct Interface {
  const Slot* slots;
  void* object;
};

struct EventToken {
  std::int64_t value;
};
static_assert(sizeof(EventToken) == 8);

struct Color {
  BYTE a, r, g, b;
};
static_assert(sizeof(Color) == 4);

// HRESULT_FROM_WIN32, usable in constant expressions.
constexpr HRESULT win32_error(unsigned long code) { return static_cast<HRESULT>(0x80070000UL | (code & 0xFFFFUL)); }

// What the fake answers for calls the real runtime fails once a view is closed.
inline constexpr HRESULT closed_view_result = win32_error(ERROR_INVALID_STATE);

// Calls into the program's objects, by slot number as well.
template <class Result = HRESULT, class... Args>
Result call(void* object, std::size_t slot, Args... args) {
  using Function = Result(STDMETHODCALLTYPE*)(void*, Args...);
  const Slot* table = *static_cast<const Slot* const*>(object);
  return reinterpret_cast<Function>(table[slot])(object, args...);
}
inline HRESULT query(void* object, const GUID& id, void** out) { return call(object, 0, &id, out); }
inline ULONG add_ref(void* object) { return call<ULONG>(object, 1); }
inline ULONG release(void* object) { return call<ULONG>(object, 2); }
// Every call of one of the program's handlers goes through here, which counts them (handler_watch.hpp).
inline HRESULT invoke_handler(void* handler, auto... args) {
  const InHandler counted(handler);
  return call(handler, slot(handler_methods, "Invoke", 3), args...);
}

// A counted reference to one of the program's objects.
class Held {
 public:
  Held() = default;
  explicit Held(void* object) : object_(object) {
    if (object_) add_ref(object_);
  }
  Held(const Held& other) : Held(other.object_) {}
  Held(Held&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Held& operator=(Held other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Held() {
    if (object_) release(object_);
  }
  void* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  void* object_ = nullptr;
};

namespace detail {

void log_unimplemented(std::string_view interface_name, std::size_t slot, std::string_view method);
void log_refused_interface(std::string_view interface_name, const GUID& id);

template <class Self, std::size_t Index>
HRESULT STDMETHODCALLTYPE not_implemented(void*) {
  detail::log_unimplemented(Self::name, Index, Self::methods[Index]);
  return E_NOTIMPL;
}

template <class Self, std::size_t... Index>
std::array<Slot, sizeof...(Index)> unimplemented_table(std::index_sequence<Index...>) {
  return {to_slot(&not_implemented<Self, Index>)...};
}

}  // namespace detail

// Self provides: name, methods (its method list), ids (the interface ids it answers besides IUnknown)
// and a static fill(table) that puts its methods in. Every slot it leaves answers E_NOTIMPL and is
// logged the first time it is called.
template <class Self>
class ComObject {
 public:
  ComObject() : face_{table(), this} {}
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  // A pointer for the program, with one reference for it.
  void* share() {
    refs_.fetch_add(1);
    return &face_;
  }
  // The pointer for the program without a reference of its own: a new object's first reference goes with it.
  void* pointer() { return &face_; }

  static Self& of(void* face) {
    return static_cast<Self&>(*static_cast<ComObject*>(static_cast<Interface*>(face)->object));
  }

  // Whether an interface pointer the program passes back is one of this kind of object.
  static bool made_here(void* face) { return *static_cast<const Slot* const*>(face) == table(); }

 protected:
  ~ComObject() = default;

 private:
  static HRESULT STDMETHODCALLTYPE query_interface_slot(void* face, const GUID* id, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!id) return E_INVALIDARG;
    bool known = *id == iid::unknown;
    for (const GUID& own : Self::ids) known = known || *id == own;
    if (!known) {
      detail::log_refused_interface(Self::name, *id);
      return E_NOINTERFACE;
    }
    *out = of(face).share();
    return S_OK;
  }
  static ULONG STDMETHODCALLTYPE add_ref_slot(void* face) { return of(face).refs_.fetch_add(1) + 1; }
  static ULONG STDMETHODCALLTYPE release_slot(void* face) {
    Self& self = of(face);
    const ULONG left = self.refs_.fetch_sub(1) - 1;
    if (left == 0) {
      if constexpr (requires { self.on_final_release(); }) self.on_final_release();
      delete &self;
    }
    return left;
  }

  static const Slot* table() {
    using Table = std::array<Slot, Self::methods.size()>;
    static const Table filled = [] {
      Table entries = detail::unimplemented_table<Self>(std::make_index_sequence<Self::methods.size()>());
      entries[0] = to_slot(&query_interface_slot);
      entries[1] = to_slot(&add_ref_slot);
      entries[2] = to_slot(&release_slot);
      Self::fill(entries);
      return entries;
    }();
    return filled.data();
  }

  Interface face_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace fake
