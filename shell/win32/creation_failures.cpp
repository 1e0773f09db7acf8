/*
 * Sorts the result code of a failed creation in two ways: whether another try makes sense, and
 * which advice follows the error text.
 */
#include "win32/creation_failures.hpp"

#include "win32/system_error.hpp"

namespace shell::win32 {

bool worth_retrying(HRESULT result) {
  return result == HRESULT_FROM_WIN32(ERROR_BUSY) || result == E_FAIL ||
         result == HRESULT_FROM_WIN32(ERROR_PRODUCT_UNINSTALLED);
}

std::string creation_failure_text(std::string_view what, HRESULT result) {
  std::string text = std::string(what) + ": " + hresult_text(result);
  // A busy folder is worth retrying and an invalid state is not, yet both get the same advice. A
  // code in neither branch gives just "<what>: <code text>".
  if (result == HRESULT_FROM_WIN32(ERROR_INVALID_STATE) || result == HRESULT_FROM_WIN32(ERROR_BUSY)) {
    text += ". Another program is using this program's data folder (or another copy of it with other settings). "
            "Close the other program using the same data, then start this program again.";
  } else if (result == HRESULT_FROM_WIN32(ERROR_PRODUCT_UNINSTALLED) || result == E_FAIL) {
    text += ". The WebView2 Runtime may be being updated: start this program again in a minute. If this goes on, "
            "close the other programs using the same data, or reinstall the WebView2 Runtime.";
  }
  return text;
}

}  // namespace shell::win32
