#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "core/backend.hpp"

namespace shell::win32 {

// One running start of the program per user and session. The first start holds a named mutex in the
// session's namespace, named after the program and the user's SID, and marks its windows with a property;
// a later start finds the mutex taken, finds a marked window of another process, lets that process take the
// foreground, sends it the program's registered "activate" message and ends. The message carries nothing.
// A later start with an address from outside sends WM_COPYDATA instead: the tag `address_tag` and the
// address's UTF-8 bytes, at most outside_address_limit of them. Any program of the user's desktop can send
// either, so the receiver takes only the form, and the core judges the address again.
class SingleInstance {
 public:
  SingleInstance() = default;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  ~SingleInstance();

  // A later start hands `outside_address` over when it is not empty, else asks to come to the front.
  detail::InstanceClaim claim(const std::string& identifier, const std::string& outside_address);

  // Marks a window of this start for later starts to find, and takes the mark away before it is destroyed.
  void mark(HWND window) const;
  void unmark(HWND window) const;

  // Whether `message` is a later start's request to come to the front.
  bool is_activation(UINT message) const { return activation_ != 0 && message == activation_; }
  // What a window answers it, so that the later start knows it was heard.
  static constexpr LRESULT heard = 0x4C756D;

  // WM_COPYDATA's dwData for an address from outside ("LumA"): data of any other tag is not ours.
  static constexpr ULONG_PTR address_tag = 0x4C756D41;
  // The address a later start's WM_COPYDATA carries, copied out of it; nothing (logged) for data of
  // another tag, none at all, or more than outside_address_limit bytes.
  static std::optional<std::string> handed_address(const COPYDATASTRUCT& data);

 private:
  HANDLE mutex_ = nullptr;
  UINT activation_ = 0;
  std::wstring mark_;
};

}  // namespace shell::win32
