/*
 * Converts text between UTF-16 and UTF-8, passes strings across the interface boundary and reads
 * environment variables. Both converters call Windows twice, first for the size and then for the
 * content. hand_out allocates with CoTaskMemAlloc what its receiver must free, and take is the
 * reverse. An empty optional means null or unset, never empty text.
 */
#include "wide_text.hpp"

#include <objbase.h>

#include <cstring>
#include <exception>
#include <string>

namespace fake {

std::string to_utf8(std::wstring_view text) {
  // The Windows call reports an error for a length of zero, so empty text returns early.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, result.data(), bytes, nullptr, nullptr);
  return result;
}

std::wstring to_wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, result.data(), units);
  return result;
}

std::optional<std::wstring> copy_in(LPCWSTR text) {
  if (!text) return std::nullopt;
  return std::wstring(text);
}

HRESULT hand_out(std::wstring_view text, LPWSTR* out) {
  if (!out) return E_POINTER;
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, text.data(), text.size() * sizeof(wchar_t));
  (*out)[text.size()] = L'\0';
  return S_OK;
}

std::optional<std::wstring> take(LPWSTR text) {
  if (!text) return std::nullopt;
  std::wstring copy(text);
  CoTaskMemFree(text);
  return copy;
}

std::optional<std::wstring> environment_variable(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  // The first size counts the terminator, the second does not: "abc" gives 4, then 3, and the
  // resize drops the extra unit.
  std::wstring value(size, L'\0');
  const DWORD written = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(written);
  return value;
}

unsigned number_variable(const wchar_t* name, unsigned fallback) {
  const auto value = environment_variable(name);
  if (!value || value->empty()) return fallback;
  try {
    // stoul stops at the first non-digit: "250ms" gives 250, while "ms" throws and gives the
    // fallback.
    return static_cast<unsigned>(std::stoul(*value));
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace fake
