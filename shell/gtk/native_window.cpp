#include "gtk/native_window.hpp"

#include <gdk/gdkx.h>

#include <cmath>
#include <exception>
#include <memory>

#include "core/app/handover_mode.hpp"
#include "core/bridge/script_scope.hpp"
#include "gtk/gtk_backend.hpp"
#include "gtk/navigation_policy.hpp"
#include "gtk/permission_requests.hpp"
#include "gtk/script_reply.hpp"
#include "gtk/view_probe.hpp"
#include "gtk/view_recovery.hpp"
#include "gtk/window_stage.hpp"
#include "shell/log.hpp"

namespace shell::gtk {
namespace {

int logical(double pixels) { return static_cast<int>(std::lround(pixels)); }

// Signal handlers are the edges where GTK calls into C++: nothing may throw across them.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  try {
    return native->backend->host().on_close_requested(native->id) ? FALSE : TRUE;
  } catch (const std::exception& error) {
    log_line(std::string("close request failed: ") + error.what());
    return FALSE;
  }
}

void on_destroy(GtkWidget*, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  native->backend->forget_window(native->id);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) noexcept {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* native = static_cast<NativeWindow*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  native->committed_url = uri ? uri : "";
}

// The bridge's end posts nothing until the shell has said that its document is a window's own (bridge.js):
// WebKit runs a window's page scripts in the pop-ups it opens too, and sends what they post to the window's
// own handler. Said for every document that one of the program's own windows commits to, never a pop-up's.
void on_own_document(WebKitWebView* view, WebKitLoadEvent event, gpointer) noexcept {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  webkit_web_view_evaluate_javascript(view, "window.lumetraOwnDocument = true; window.lumetraOwnWindow?.();", -1,
                                      shell_world, nullptr, nullptr, nullptr, nullptr);
}

// A message is its JSON text. Only the bridge's end in the shell's script world can post one (see
// `shell_world`), and it posts nothing over its bounds; the core drops whatever does not carry the key.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  try {
    if (!jsc_value_is_string(message)) return TRUE;
    const std::unique_ptr<char, decltype(&g_free)> json(jsc_value_to_string(message), g_free);
    if (!json) return TRUE;
    auto answer = std::make_unique<ScriptReply>(reply, jsc_value_get_context(message), native->backend->replies());
    native->backend->host().on_page_message(native->id, native->committed_url, json.get(), std::move(answer));
  } catch (const std::exception& error) {
    log_line(std::string("bridge message failed: ") + error.what());
  }
  return TRUE;
}

// The first draw after the page reported painted that shows the page puts that frame on screen. While the
// window is covered, each draw of the whole view says whether the page is on it.
gboolean on_view_drawn(GtkWidget* view, cairo_t* cr, gpointer data) noexcept {
  auto* native = static_cast<NativeWindow*>(data);
  const int width = gtk_widget_get_allocated_width(view);
  const int height = gtk_widget_get_allocated_height(view);
  if (native->cover_image && !native->frame_due && !native->stage && draws_whole_area(cr, width, height)) {
    native->page_on_view = drew_more_than_one_colour(cr, width, height);
  }
  if (native->frame_due) {
    if (!drew_more_than_one_colour(cr, width, height)) return FALSE;
    native->frame_due = false;
    GtkBackend* backend = native->backend;
    const WindowId id = native->id;
    backend->post([backend, id] { backend->frame_drawn(id); });
  }
  return FALSE;
}

// Files dropped on the window are the shell's: the view never navigates to them.
gboolean on_drag_drop(GtkWidget*, GdkDragContext* drag, gint, gint, guint time, gpointer) noexcept {
  gtk_drag_finish(drag, FALSE, FALSE, time);
  return TRUE;
}

void apply_size(GtkWindow* window, WebKitWebView* view, const WindowConfig& config) {
  const int width = logical(config.width);
  const int height = logical(config.height);
  gtk_window_set_default_size(window, width, height);
  if (!config.resizable) {
    // A window that cannot be resized takes its content's requested size.
    gtk_widget_set_size_request(GTK_WIDGET(view), width, height);
  }
  GdkGeometry geometry{};
  int hints = 0;
  if (config.min_width || config.min_height) {
    geometry.min_width = config.min_width ? logical(*config.min_width) : 0;
    geometry.min_height = config.min_height ? logical(*config.min_height) : 0;
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    geometry.max_width = config.max_width ? logical(*config.max_width) : G_MAXINT;
    geometry.max_height = config.max_height ? logical(*config.max_height) : G_MAXINT;
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
}

void apply_window_settings(GtkWindow* window, const WindowConfig& config) {
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_deletable(window, config.closable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_keep_below(window, config.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_accept_focus(window, config.focusable);
  gtk_window_set_focus_on_map(window, config.focus);
  if (config.x && config.y) {
    gtk_window_move(window, logical(*config.x), logical(*config.y));
  } else if (config.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);
  if (config.visible_on_all_workspaces) gtk_window_stick(window);
}

void apply_icon(GtkWindow* window, std::span<const std::uint8_t> rgba) {
  if (rgba.size() != window_icon_bytes) return;
  GBytes* bytes = g_bytes_new_static(rgba.data(), rgba.size());
  GdkPixbuf* icon = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, window_icon_side,
                                              window_icon_side, window_icon_side * 4);
  gtk_window_set_icon(window, icon);
  g_object_unref(icon);
  g_bytes_unref(bytes);
}

WebKitUserContentManager* make_content_manager(const std::vector<detail::PageScript>& scripts,
                                               const std::string& start_url) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Only documents that the bridge belongs to get the scripts (and with them the bridge key).
  const std::vector<std::string> patterns = bridge_url_patterns(start_url);
  std::vector<const char*> allow;
  for (const auto& pattern : patterns) allow.push_back(pattern.c_str());
  allow.push_back(nullptr);
  // Top-level documents only: WebKit's message signal names no frame, so a frame's call could not be told
  // apart from its page's. Frames get no bridge, and without the key their messages are dropped anyway.
  for (const auto& source : scripts) {
    const std::string scoped = detail::scoped_to_window(source.source, Platform::linux_gtk, start_url);
    constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
    constexpr auto when = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    WebKitUserScript* script =
        source.world == detail::ScriptWorld::shell
            ? webkit_user_script_new_for_world(scoped.c_str(), frames, when, shell_world, allow.data(), nullptr)
            : webkit_user_script_new(scoped.c_str(), frames, when, allow.data(), nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "lumetra", shell_world);
  return content;
}

WebKitSettings* make_settings(const detail::WindowSetup& setup) {
  const WindowConfig& config = *setup.config;
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, setup.devtools);
  webkit_settings_set_enable_javascript(settings, !config.javascript_disabled);
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  // The core decides every window a page asks for: one that no click opened is refused there, with a log
  // line, instead of silently by the engine.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  if (config.user_agent) webkit_settings_set_user_agent(settings, config.user_agent->c_str());
  // The engine's GPU path draws nothing on a hidden window's stage under Wayland, nor under X11 at scale 2,
  // until the window is shown, and under X11 at scale 1 only once it has compiled its shaders: with an empty
  // cache main's stage was still blank at the hand-over in every start (0.3 to 1 s more), and the hand-over
  // waited for the page's first frame after the show. Without it the engine rasterises on the processor, still
  // composites its layers and still runs WebGL, and the page is on its stage while its window is hidden.
  if (!setup.accelerated_drawing || detail::wait_for_paint) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  return settings;
}

}  // namespace

void follow_window(NativeWindow& native) {
  g_signal_connect(native.window, "destroy", G_CALLBACK(on_destroy), &native);
  g_signal_connect(native.view, "load-changed", G_CALLBACK(on_load_changed), &native);
  answer_permission_requests(native);
}

Result<void> build_native_window(NativeWindow& native, WebKitWebContext* context, const detail::WindowSetup& setup) {
  const WindowConfig& config = *setup.config;
  WebKitUserContentManager* content = make_content_manager(native.backend->host().page_scripts(), setup.start_url);
  WebKitSettings* settings = make_settings(setup);
  // Media may play without a gesture, as on the other platform.
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "settings", settings, "website-policies", policies,
                                            "is-ephemeral", config.incognito, nullptr));
  g_object_unref(policies);
  g_object_unref(settings);
  g_object_unref(content);
  if (!view) return fail("could not create the web view of window " + config.label);

  native.view = view;
  native.use_https_scheme = config.use_https_scheme;
  native.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* window = GTK_WINDOW(native.window);
  apply_window_settings(window, config);
  apply_size(window, view, config);
  apply_icon(window, setup.icon_rgba);
  if (config.background_color) {
    const GdkRGBA color{config.background_color->red / 255.0, config.background_color->green / 255.0,
                        config.background_color->blue / 255.0, config.background_color->alpha / 255.0};
    webkit_web_view_set_background_color(view, &color);
  }
  build_content(native);

  g_signal_connect(native.window, "delete-event", G_CALLBACK(on_delete), &native);
  follow_window(native);
  g_signal_connect_after(view, "draw", G_CALLBACK(on_view_drawn), &native);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_own_document), nullptr);
  g_signal_connect(webkit_web_view_get_user_content_manager(view), "script-message-with-reply-received::lumetra",
                   G_CALLBACK(on_script_message), &native);
  report_view_failures(native);
  guard_navigation(native);
  if (config.drag_drop_enabled) g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), &native);

  if (detail::wait_for_paint) {
    // Visible or hidden, the page renders on the stage until its window goes on screen.
    stage_content(native, logical(config.width), logical(config.height));
    native.visible_when_painted = config.visible;
  } else {
    gtk_container_add(GTK_CONTAINER(native.content), GTK_WIDGET(view));
    if (config.visible) gtk_widget_show(native.window);
  }
  if (!setup.hold_first_load) webkit_web_view_load_uri(view, setup.start_url.c_str());
  // Realising a window takes the toolkit a while (80 ms seen for the first): done now, while the pages load,
  // it is not part of the window's way onto the screen.
  if (detail::wait_for_paint) {
    gtk_widget_realize(native.window);
    stage_at_window_scale(native);
  }
  return {};
}

}  // namespace shell::gtk
