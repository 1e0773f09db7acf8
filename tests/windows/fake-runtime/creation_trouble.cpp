/*
 * Chooses the failure for each creation from one switch and a running count per kind, so the
 * outcome depends on how many were asked for before.
 */
#include "creation_trouble.hpp"

#include <string>

#include "wide_text.hpp"

namespace fake {
namespace {

// Read once and kept; changing the variable after the first call has no effect.
std::wstring asked() {
  static const std::wstring mode = environment_variable(L"LUMETRA_FAKE_RUNTIME_T5").value_or(L"");
  return mode;
}

HRESULT win32_failure(DWORD code) { return HRESULT_FROM_WIN32(code); }

}  // namespace

std::optional<HRESULT> next_environment_failure() {
  static int environments = 0;
  ++environments;
  if (asked() == L"invalid_state") return win32_failure(ERROR_INVALID_STATE);
  if (asked() == L"1" && environments == 1) return win32_failure(ERROR_BUSY);
  return std::nullopt;
}

std::optional<HRESULT> next_controller_failure() {
  static int controllers = 0;
  if (asked() != L"1") return std::nullopt;
  ++controllers;
  if (controllers == 1) return E_FAIL;
  if (controllers == 2) return win32_failure(ERROR_PRODUCT_UNINSTALLED);
  return std::nullopt;
}

}  // namespace fake
