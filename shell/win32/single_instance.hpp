#pragma once

#include <windows.h>

#include <string>

#include "core/backend.hpp"

namespace shell::win32 {

// One running start of the program per user and session. The first start holds a named mutex in the
// session's namespace, named after the program and the user's SID, and marks its windows with a property;
// a later start finds the mutex taken, finds a marked window of another process, lets that process take the
// foreground, sends it the program's registered "activate" message and ends. The message carries nothing.
class SingleInstance {
 public:
  SingleInstance() = default;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  ~SingleInstance();

  detail::InstanceClaim claim(const std::string& identifier);

  // Marks a window of this start for later starts to find, and takes the mark away before it is destroyed.
  void mark(HWND window) const;
  void unmark(HWND window) const;

  // Whether `message` is a later start's request to come to the front.
  bool is_activation(UINT message) const { return activation_ != 0 && message == activation_; }
  // What a window answers it, so that the later start knows it was heard.
  static constexpr LRESULT heard = 0x4C756D;

 private:
  HANDLE mutex_ = nullptr;
  UINT activation_ = 0;
  std::wstring mark_;
};

}  // namespace shell::win32
