#include "gtk/gtk_backend.hpp"

#include <gtk/gtk.h>

#include "gtk/asset_scheme.hpp"
#include "gtk/native_window.hpp"

namespace shell::gtk {
namespace {

gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

GtkBackend::GtkBackend() = default;

GtkBackend::~GtkBackend() {
  for (auto& [_, context] : contexts_) g_object_unref(context);
}

void GtkBackend::run(detail::BackendHost& host, std::function<void()> on_ready) {
  host_ = &host;
  gtk_init(nullptr, nullptr);
  {
    std::lock_guard lock(post_mutex_);
    accepting_ = true;
  }
  post(std::move(on_ready));
  in_loop_ = true;
  gtk_main();
  in_loop_ = false;
}

bool GtkBackend::post(std::function<void()> task) {
  std::lock_guard lock(post_mutex_);
  if (!accepting_) return false;
  // An idle source always queues, also when posting from the UI thread itself.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)), delete_task);
  return true;
}

void GtkBackend::quit() {
  {
    std::lock_guard lock(post_mutex_);
    accepting_ = false;
  }
  if (in_loop_) gtk_main_quit();
}

std::string GtkBackend::user_data_root() const {
  const char* root = g_get_user_data_dir();
  return root ? root : "";
}

WebKitWebContext* GtkBackend::context_for(const std::string& data_directory) {
  if (auto found = contexts_.find(data_directory); found != contexts_.end()) return found->second;
  WebKitWebContext* context = nullptr;
  if (data_directory.empty()) {
    context = webkit_web_context_new();
  } else {
    const std::string cache = data_directory + "/cache";
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_directory.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    // Cookies are kept only in memory unless given a file of their own.
    const std::string cookies = data_directory + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data), cookies.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
  }
  register_asset_scheme(context, *host_);
  contexts_.emplace(data_directory, context);
  return context;
}

Result<void> GtkBackend::create_window(WindowId id, const detail::WindowSetup& setup) {
  auto native = std::make_unique<NativeWindow>();
  native->backend = this;
  native->id = id;
  NativeWindow& window = *native;
  windows_.emplace(id, std::move(native));
  if (auto built = build_native_window(window, context_for(setup.data_directory), setup); !built) {
    if (window.window) gtk_widget_destroy(window.window);
    windows_.erase(id);
    return built;
  }
  return {};
}

Result<void> GtkBackend::close_window(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end()) return fail("no such window");
  gtk_widget_destroy(found->second->window);
  return {};
}

Result<void> GtkBackend::show_window(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end()) return fail("no such window");
  // Mapping without presenting: the hand-over does not take the keyboard focus on its own.
  gtk_widget_show(found->second->window);
  return {};
}

void GtkBackend::forget_window(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end()) return;
  NativeWindow* native = found->second.get();
  // The view may outlive this record briefly; it must not call back into it.
  g_signal_handlers_disconnect_by_data(native->view, native);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(native->view), native);
  g_signal_handlers_disconnect_by_data(native->window, native);
  windows_.erase(found);
  host_->on_window_destroyed(id);
}

}  // namespace shell::gtk
