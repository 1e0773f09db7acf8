/*
 * Two stateless lookups turn the WebView2 enums for process failures and navigation errors into
 * the core's own, folding several statuses into one where the core draws no distinction and giving
 * values they do not list a fallback.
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
    // Also takes kinds that a newer runtime may add, so an unknown report does not count as the
    // loss of the page.
    default:
      return std::nullopt;
  }
}

LoadFailure load_failure_of(COREWEBVIEW2_WEB_ERROR_STATUS status) {
  switch (status) {
    case COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED:
      return LoadFailure::host_not_found;
    case COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE:
      return LoadFailure::connection_failed;
    case COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT:
      return LoadFailure::connection_refused;
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET:
      return LoadFailure::connection_reset;
    case COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED:
      return LoadFailure::network_gone;
    case COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT:
      return LoadFailure::timed_out;
    // Five statuses share one answer: an expired certificate and one for the wrong host name both
    // come out as certificate, so which fault it was is lost from here on.
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID:
      return LoadFailure::certificate;
    case COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED:
      return LoadFailure::cancelled;
    // window.stop(), a download, an address handed to another program, and the runtime's own retries.
    case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED:
      return LoadFailure::aborted;
    // A site's demand for credentials and a proxy's are not told apart.
    case COREWEBVIEW2_WEB_ERROR_STATUS_VALID_AUTHENTICATION_CREDENTIALS_REQUIRED:
    case COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED:
      return LoadFailure::authentication_required;
    case COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE:
      return LoadFailure::http_error;
    // Failed redirects, unexpected errors and statuses added later end here, so the caller gets a
    // value for whatever the runtime reports.
    default:
      return LoadFailure::unknown;
  }
}

}  // namespace shell::win32
