#pragma once

// An owning pointer to a COM object: one reference, released when the pointer goes.

#include <unknwn.h>

#include <cstddef>
#include <utility>

namespace shell::win32::webview2 {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(const ComPtr& other) : ptr_(other.ptr_) {
    if (ptr_) ptr_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~ComPtr() { reset(); }

  // Takes over a reference the caller already holds, such as one an out-parameter delivered.
  static ComPtr adopt(T* ptr) {
    ComPtr owner;
    owner.ptr_ = ptr;
    return owner;
  }
  // Takes a reference of its own, for a pointer lent by a caller (an argument of Invoke, say).
  static ComPtr retain(T* ptr) {
    if (ptr) ptr->AddRef();
    return adopt(ptr);
  }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

  // For an out-parameter: drops what is held and lets the callee fill in a new reference.
  T** put() {
    reset();
    return &ptr_;
  }

  // Hands the reference to the caller.
  [[nodiscard]] T* detach() { return std::exchange(ptr_, nullptr); }

  void reset() {
    if (T* old = std::exchange(ptr_, nullptr)) old->Release();
  }

  // Another interface of the same object, or an empty pointer if it has none by that id.
  template <class U>
  ComPtr<U> query() const {
    ComPtr<U> other;
    if (ptr_) ptr_->QueryInterface(U::iid, reinterpret_cast<void**>(other.put()));
    return other;
  }

 private:
  T* ptr_ = nullptr;
};

}  // namespace shell::win32::webview2
