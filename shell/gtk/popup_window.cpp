#include "gtk/popup_window.hpp"

#include "core/policy/page_reach.hpp"
#include "gtk/gtk_backend.hpp"
#include "gtk/native_window.hpp"
#include "gtk/navigation_policy.hpp"
#include "gtk/view_recovery.hpp"

namespace shell::gtk {
namespace {

// Signal handlers are the edges where GTK calls into C++: nothing may throw across them.
void on_ready_to_show(WebKitWebView* view, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  GdkRectangle asked{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &asked);
  const PopupSize size = popup_size(asked.width, asked.height);
  gtk_window_set_default_size(GTK_WINDOW(native->window), size.width, size.height);
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_show(native->window);
}

// The page closed itself (window.close()).
void on_close(WebKitWebView*, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  gtk_widget_destroy(native->window);
}

void on_title(WebKitWebView* view, GParamSpec*, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  const char* title = webkit_web_view_get_title(view);
  gtk_window_set_title(GTK_WINDOW(native->window), title ? title : "");
}

WebKitSettings* popup_settings(WebKitWebView* opener) {
  WebKitSettings* settings = webkit_settings_new();
  WebKitSettings* opener_settings = webkit_web_view_get_settings(opener);
  webkit_settings_set_enable_javascript(settings, webkit_settings_get_enable_javascript(opener_settings));
  webkit_settings_set_enable_developer_extras(settings, webkit_settings_get_enable_developer_extras(opener_settings));
  // The core decides every window a page asks for, with or without a click.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  return settings;
}

}  // namespace

namespace {

// The window around a pop-up's view, and what it follows; null when the view could not be made.
NativeWindow* make_popup(NativeWindow& opener, WindowId id, WebKitWebView* view) {
  GtkBackend& backend = *opener.backend;
  if (!view) {
    backend.host().on_window_destroyed(id);
    return nullptr;
  }
  NativeWindow& native = backend.add_window(id);
  native.view = view;
  native.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* window = GTK_WINDOW(native.window);
  gtk_window_set_transient_for(window, GTK_WINDOW(opener.window));
  gtk_window_set_destroy_with_parent(window, TRUE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  if (GList* icons = gtk_window_get_icon_list(GTK_WINDOW(opener.window))) {
    gtk_window_set_icon_list(window, icons);
    g_list_free(icons);
  }
  gtk_container_add(GTK_CONTAINER(native.window), GTK_WIDGET(view));

  follow_window(native);
  guard_navigation(native);
  report_web_process_end(native);
  g_signal_connect(view, "ready-to-show", G_CALLBACK(on_ready_to_show), &native);
  g_signal_connect(view, "close", G_CALLBACK(on_close), &native);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), &native);
  return &native;
}

}  // namespace

GtkWidget* open_popup(NativeWindow& opener, WindowId id) {
  WebKitSettings* settings = popup_settings(opener.view);
  // Related to the opener's view: the same web process and session. WebKit gives it the opener's page scripts
  // and message handler whatever content manager it is given; they keep the bridge out of a window that has an
  // opener (scoped_to_window), and post nothing from one that has none, as the shell never says its documents
  // are a window's own (on_own_document in native_window.cpp).
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener.view, "settings", settings, nullptr));
  g_object_unref(settings);
  NativeWindow* native = make_popup(opener, id, view);
  return native ? GTK_WIDGET(native->view) : nullptr;
}

void open_link_popup(NativeWindow& opener, WindowId id, const std::string& url) {
  WebKitSettings* settings = popup_settings(opener.view);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webkit_web_view_get_context(opener.view),
                                            "user-content-manager", content, "settings", settings, nullptr));
  g_object_unref(content);
  g_object_unref(settings);
  NativeWindow* native = make_popup(opener, id, view);
  if (!native) return;
  const PopupSize size = popup_size(0, 0);
  gtk_window_set_default_size(GTK_WINDOW(native->window), size.width, size.height);
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_show(native->window);
  webkit_web_view_load_uri(view, url.c_str());
}

}  // namespace shell::gtk
