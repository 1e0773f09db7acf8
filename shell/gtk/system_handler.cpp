#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "gtk/gtk_backend.hpp"
#include "shell/log.hpp"

namespace shell::gtk {
namespace {

void on_launched(GObject*, GAsyncResult* result, gpointer) noexcept {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) return;
  log_line(std::string("the system could not open an address: ") + (error ? error->message : "no reason given"));
  if (error) g_error_free(error);
}

}  // namespace

// The desktop's default handler for the address's kind, through GIO: a portal's where the desktop has one.
// Asynchronous, as finding and starting the handler may take a while.
Result<void> GtkBackend::open_with_system(const std::string& url) {
  GdkDisplay* display = gdk_display_get_default();
  GAppLaunchContext* launch =
      display ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)) : nullptr;
  g_app_info_launch_default_for_uri_async(url.c_str(), launch, nullptr, on_launched, nullptr);
  if (launch) g_object_unref(launch);
  return {};
}

}  // namespace shell::gtk
