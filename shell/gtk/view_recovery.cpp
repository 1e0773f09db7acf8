#include "gtk/view_recovery.hpp"

#include <exception>
#include <optional>
#include <string>

#include "gtk/gtk_backend.hpp"
#include "gtk/native_window.hpp"
#include "gtk/window_stage.hpp"
#include "shell/log.hpp"

namespace shell::gtk {
namespace {

using detail::LoadFailure;
using detail::WebProcessEnd;

WebProcessEnd end_reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return WebProcessEnd::crashed;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return WebProcessEnd::memory_limit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return WebProcessEnd::terminated;
  }
  return WebProcessEnd::crashed;
}

// Empty when the failure is none of ours: a load replaced by another one, or stopped by a policy decision.
std::optional<LoadFailure> failure_of(const GError* error) {
  if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED) return std::nullopt;
  if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR) return std::nullopt;
  if (error->domain == G_RESOLVER_ERROR) return LoadFailure::offline;
  if (error->domain == G_TLS_ERROR) return LoadFailure::certificate;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED: return LoadFailure::refused;
      case G_IO_ERROR_TIMED_OUT: return LoadFailure::timed_out;
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_HOST_NOT_FOUND: return LoadFailure::offline;
      case G_IO_ERROR_CANCELLED: return std::nullopt;
      default: break;
    }
  }
  return LoadFailure::other;
}

// Signal handlers are the edges where GTK calls into C++: nothing may throw across them.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  keep_picture_until_painted(*native);
  try {
    native->backend->host().on_web_process_ended(native->id, end_reason(reason));
  } catch (const std::exception& error) {
    log_line(std::string("handling a web process end failed: ") + error.what());
  }
}

// WebKit says when the page has ignored input for a while, and when it answers again.
void on_responsiveness(WebKitWebView* view, GParamSpec*, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  try {
    native->backend->host().on_page_responsive(native->id, webkit_web_view_get_is_web_process_responsive(view));
  } catch (const std::exception& error) {
    log_line(std::string("handling an unresponsive page failed: ") + error.what());
  }
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  const auto failure = failure_of(error);
  if (!failure) return FALSE;
  try {
    native->backend->host().on_load_failed(native->id, uri ? uri : "", *failure);
  } catch (const std::exception& failed) {
    log_line(std::string("handling a failed load failed: ") + failed.what());
  }
  return TRUE;
}

// The certificate is never accepted: the load fails, and the core shows why.
gboolean on_tls_failed(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  try {
    native->backend->host().on_load_failed(native->id, uri ? uri : "", LoadFailure::certificate);
  } catch (const std::exception& failed) {
    log_line(std::string("handling a certificate failure failed: ") + failed.what());
  }
  return TRUE;
}

}  // namespace

void report_web_process_end(NativeWindow& native) {
  g_signal_connect(native.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &native);
  g_signal_connect(native.view, "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness), &native);
}

void report_view_failures(NativeWindow& native) {
  report_web_process_end(native);
  g_signal_connect(native.view, "load-failed", G_CALLBACK(on_load_failed), &native);
  g_signal_connect(native.view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_failed), &native);
}

}  // namespace shell::gtk
