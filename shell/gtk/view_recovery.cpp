#include "gtk/view_recovery.hpp"

#include <exception>
#include <string>

#include "core/app/load_failure_rule.hpp"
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
  // A reason not named above counts as a crash.
  return WebProcessEnd::crashed;
}

// The engine's error in the core's words; the core decides what the window shows.
LoadFailure failure_of(const GError* error) {
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED: return LoadFailure::cancelled;
      case WEBKIT_NETWORK_ERROR_TRANSPORT: return LoadFailure::connection_failed;
      default: return LoadFailure::unknown;
    }
  }
  // A load stopped by a policy decision (a download, an address handed to another program) or turned into a
  // download: the page that was there stays.
  if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR) return LoadFailure::aborted;
  if (error->domain == G_RESOLVER_ERROR) return LoadFailure::host_not_found;
  if (error->domain == G_TLS_ERROR) return LoadFailure::certificate;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED: return LoadFailure::connection_refused;
      case G_IO_ERROR_TIMED_OUT: return LoadFailure::timed_out;
      case G_IO_ERROR_NETWORK_UNREACHABLE: return LoadFailure::network_gone;
      case G_IO_ERROR_HOST_UNREACHABLE: return LoadFailure::connection_failed;
      case G_IO_ERROR_HOST_NOT_FOUND: return LoadFailure::host_not_found;
      case G_IO_ERROR_CONNECTION_CLOSED: return LoadFailure::connection_reset;  // also G_IO_ERROR_BROKEN_PIPE
      case G_IO_ERROR_CANCELLED: return LoadFailure::cancelled;
      default: break;
    }
  }
  return LoadFailure::unknown;
}

// Signal handlers are the edges where GTK calls into C++: nothing may throw across them.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  // Before the host is told, as its answer may change what the view shows. It stands outside the
  // try, so an exception here would end the process.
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
  const LoadFailure failure = failure_of(error);
  try {
    native->backend->host().on_load_failed(native->id, uri ? uri : "", failure);
  } catch (const std::exception& failed) {
    log_line(std::string("handling a failed load failed: ") + failed.what());
  }
  // The engine's own error page is left out only where the core shows a page of its own.
  return offline_reason(failure) ? TRUE : FALSE;
}

// The certificate is never accepted: the load fails, and the core shows why.
gboolean on_tls_failed(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  try {
    native->backend->host().on_load_failed(native->id, uri ? uri : "", LoadFailure::certificate);
  } catch (const std::exception& failed) {
    log_line(std::string("handling a certificate failure failed: ") + failed.what());
  }
  // With FALSE, WebKit would emit load-failed for the same load, and the host would be told twice.
  return TRUE;
}

}  // namespace

void report_web_process_end(NativeWindow& native) {
  g_signal_connect(native.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &native);
  g_signal_connect(native.view, "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness), &native);
}

// Includes report_web_process_end: calling both for one window would report each process end
// twice.
void report_view_failures(NativeWindow& native) {
  report_web_process_end(native);
  g_signal_connect(native.view, "load-failed", G_CALLBACK(on_load_failed), &native);
  g_signal_connect(native.view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_failed), &native);
}

}  // namespace shell::gtk
