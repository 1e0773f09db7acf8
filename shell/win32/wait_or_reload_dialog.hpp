#pragma once

// The question put to the person when a page has ignored input for a while: wait for it, or reload it.

#include <windows.h>

namespace shell::win32 {

// One question while it is open. withdraw() closes it as if the person had chosen to wait, and the
// answer is then not reported.
struct WaitOrReloadQuestion {
  HWND dialog = nullptr;  // once the dialog exists
  bool withdrawn = false;
  void withdraw();
};

// A task dialog owned by `owner`; returns true for "reload". Its own modal loop runs the program's other
// messages meanwhile, so it is opened from a message of its own, never from inside a runtime handler or a
// posted task (whose followers would wait behind it).
bool ask_wait_or_reload(HWND owner, WaitOrReloadQuestion& question);

}  // namespace shell::win32
