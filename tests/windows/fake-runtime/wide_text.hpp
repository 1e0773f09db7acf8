// Text between the program's UTF-16 and the log's UTF-8, and the string ownership rules of the interfaces:
// strings handed out are CoTaskMemAlloc copies, strings received are copied before the call returns.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace fake {

std::string to_utf8(std::wstring_view text);
std::wstring to_wide(std::string_view text);

// Copies a string the program passed in; null stays distinguishable from empty.
std::optional<std::wstring> copy_in(LPCWSTR text);

// An out-parameter string: a CoTaskMemAlloc copy, or E_OUTOFMEMORY.
HRESULT hand_out(std::wstring_view text, LPWSTR* out);

// Takes an out-parameter string that the program handed to the fake, freeing it.
std::optional<std::wstring> take(LPWSTR text);

// Reads a variable of the process environment.
std::optional<std::wstring> environment_variable(const wchar_t* name);
// A variable that holds a number (of milliseconds), or `fallback` when it is unset or no number.
unsigned number_variable(const wchar_t* name, unsigned fallback);

}  // namespace fake
