#pragma once

// The IUnknown half of a COM object of the program's own (handlers, the options object): one interface,
// an atomic reference count, and deletion with the last reference. `Derived` befriends this class so that
// its destructor can stay private.

#include <atomic>

#include "win32/webview2/types.hpp"

namespace shell::win32::webview2 {

template <class Derived, class Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    if (same_guid(id, IID_IUnknown) || same_guid(id, Interface::iid)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 protected:
  ComObject() = default;
  ~ComObject() = default;

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace shell::win32::webview2
