#pragma once

#include <windows.h>

#include <optional>

namespace shell::win32 {

struct NativeWindow;

// Messages that reach a window from outside the person's use of it: the end of the session, a close sent
// by another program to a window the person cannot see, a later start's request to come to the front or to
// open an address. Each becomes the core's event; returns the window's answer when `message` is one of them.
// Nothing may use `window` after a request to end: its record goes with the window.
std::optional<LRESULT> answer_outside_request(NativeWindow& window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace shell::win32
