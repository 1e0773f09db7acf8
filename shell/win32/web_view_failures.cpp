/*
 * Translates two WebView2 enumerations into the core's own terms, keeping no state. An empty
 * result means the event is no failure for the core: the web view then only logs the process that
 * ended, or leaves the navigation unreported.
 */
#include "win32/web_view_failures.hpp"

namespace shell::win32 {

using namespace webview2;
using detail::LoadFailure;
using detail::WebProcessEnd;

std::optional<WebProcessEnd> web_process_end_of(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
      return WebProcessEnd::browser_exited;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
      return WebProcessEnd::crashed;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      return WebProcessEnd::unresponsive;
    // Kinds this switch does not list also land here, so an unfamiliar one is logged rather than
    // treated as the loss of the page.
    default:
      return std::nullopt;
  }
}

std::optional<LoadFailure> load_failure_of(COREWEBVIEW2_WEB_ERROR_STATUS status) {
  switch (status) {
    // Kept apart from the default, which would have the core told of a failed load.
    case COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED:
      return std::nullopt;
    case COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE:
      return LoadFailure::offline;
    case COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT:
      return LoadFailure::refused;
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID:
      return LoadFailure::certificate;
    case COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT:
      return LoadFailure::timed_out;
    case COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE:
      return LoadFailure::server_error;
    // Includes UNKNOWN, which the caller substitutes when the status cannot be read, so such a
    // failure still reaches the core.
    default:
      return LoadFailure::other;
  }
}

}  // namespace shell::win32
