#pragma once

// Completion and event handlers: COM objects with one Invoke, made from a C++ function. The runtime keeps
// a reference while a handler is registered or a completion is pending, so the function's captures live
// exactly as long as the runtime may call it.

#include <exception>
#include <functional>
#include <utility>

#include "shell/log.hpp"
#include "win32/runtime_handlers.hpp"
#include "win32/webview2/com_object.hpp"
#include "win32/webview2/com_ptr.hpp"
#include "win32/webview2/types.hpp"

namespace shell::win32::webview2 {

template <class Interface, class Method = decltype(&Interface::Invoke)>
class Callback;

template <class Interface, class... Args>
class Callback<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final
    : public ComObject<Callback<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)>, Interface> {
 public:
  using Function = std::function<HRESULT(Args...)>;

  explicit Callback(Function function) : function_(std::move(function)) {}

  // Nothing may unwind into the runtime's frames.
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    const InsideRuntimeHandler counted;
    try {
      return function_(args...);
    } catch (const std::exception& error) {
      log_line(std::string("a web view callback failed: ") + error.what());
      return E_FAIL;
    }
  }

 private:
  friend class ComObject<Callback, Interface>;
  ~Callback() = default;

  Function function_;
};

// A new handler holding one reference, which the returned pointer owns.
template <class Interface, class Function>
ComPtr<Interface> make_callback(Function&& function) {
  return ComPtr<Interface>::adopt(new Callback<Interface>(std::forward<Function>(function)));
}

}  // namespace shell::win32::webview2
