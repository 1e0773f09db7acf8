#pragma once

// Strings the runtime allocates for the caller with CoTaskMemAlloc.

#include <objbase.h>

#include <string>

#include "win32/wide_text.hpp"

namespace shell::win32::webview2 {

// Converts a string the runtime handed over and frees it; null becomes empty.
inline std::string take_runtime_string(LPWSTR text) {
  std::string converted = text ? to_utf8(text) : std::string();
  CoTaskMemFree(text);
  return converted;
}

}  // namespace shell::win32::webview2
