#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "core/backend.hpp"

namespace shell::gtk {

class GtkBackend;

// One top-level window with its single web view.
struct NativeWindow {
  GtkBackend* backend = nullptr;
  WindowId id = 0;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // The URL of the document the view has committed to. Bridge calls are attributed to it, since WebKit's
  // message signal does not say which document sent a message.
  std::string committed_url;
  bool use_https_scheme = false;
};

// Builds the window and its web view from a definition; the window is mapped only if it is visible.
Result<void> build_native_window(NativeWindow& native, WebKitWebContext* context, const detail::WindowSetup& setup);

}  // namespace shell::gtk
