#include "gtk/gtk_backend.hpp"

#include <gtk/gtk.h>

#include "gtk/asset_scheme.hpp"
#include "gtk/downloads.hpp"
#include "gtk/freed_memory.hpp"
#include "gtk/native_window.hpp"
#include "gtk/window_stage.hpp"

namespace shell::gtk {
namespace {

gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// A closed view's engine objects go a moment after its window.
constexpr unsigned memory_return_delay_ms = 500;

}  // namespace

GtkBackend::GtkBackend() = default;

GtkBackend::~GtkBackend() {
  // Tasks that the loop never reached die with the backend; their source must not outlive it.
  if (posted_source_) g_source_remove(posted_source_);
  for (auto& [_, context] : contexts_) g_object_unref(context);
}

void GtkBackend::run(detail::BackendHost& host, std::function<void()> on_ready) {
  host_ = &host;
  quit_signals_.watch([this] { host_->on_quit_requested(); });
  instance_.listen([this] { host_->on_activation_requested(); },
                   [this](const std::string& address) { host_->on_outside_address(address); });
  gtk_init(nullptr, nullptr);
  {
    std::lock_guard lock(post_mutex_);
    accepting_ = true;
  }
  post(std::move(on_ready));
  in_loop_ = true;
  gtk_main();
  in_loop_ = false;
  // Cookies and local storage need nothing more: the engine's network process writes what is pending when
  // its connection to this process closes, and then ends, as do the web processes.
  instance_.stop_listening();
}

// Tasks posted while the UI thread is busy wait in one queue behind one idle source, which runs them all when
// the loop gets to it: one wake-up of the UI thread for a burst of answers, not one each.
bool GtkBackend::post(std::function<void()> task) {
  std::lock_guard lock(post_mutex_);
  if (!accepting_) return false;
  posted_.push_back(std::move(task));
  // An idle source always queues, also when posting from the UI thread itself.
  if (posted_.size() == 1) posted_source_ = g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, this, nullptr);
  return true;
}

gboolean GtkBackend::run_posted(gpointer data) {
  auto* backend = static_cast<GtkBackend*>(data);
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(backend->post_mutex_);
    tasks.swap(backend->posted_);
    backend->posted_source_ = 0;
  }
  // Tasks posted while these run go to the next round, behind whatever else the loop has waiting.
  for (auto& task : tasks) task();
  return G_SOURCE_REMOVE;
}

void GtkBackend::quit() {
  {
    std::lock_guard lock(post_mutex_);
    accepting_ = false;
  }
  if (in_loop_) gtk_main_quit();
}

detail::InstanceClaim GtkBackend::claim_instance(const std::string& identifier, const std::string& address) {
  return instance_.claim(identifier, address);
}

// Linux keeps the arguments as given, NUL after each, where GTK's option parsing never took any of them.
std::vector<std::string> GtkBackend::command_line() const {
  std::vector<std::string> arguments;
  gchar* contents = nullptr;
  gsize size = 0;
  if (!g_file_get_contents("/proc/self/cmdline", &contents, &size, nullptr)) return arguments;
  std::string_view rest(contents, size);
  for (bool first = true; !rest.empty(); first = false) {
    const auto end = rest.find('\0');
    if (!first) arguments.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  g_free(contents);
  return arguments;
}

void GtkBackend::raise_window(WindowId id) {
  // A window still held back goes on screen by itself once its page has painted.
  if (NativeWindow* native = find(id); native && gtk_widget_get_mapped(native->window)) {
    gtk_window_present(GTK_WINDOW(native->window));
  }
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
  save_downloads(context, *this);
  contexts_.emplace(data_directory, context);
  return context;
}

NativeWindow& GtkBackend::add_window(WindowId id) {
  auto native = std::make_unique<NativeWindow>();
  native->backend = this;
  native->id = id;
  NativeWindow& window = *native;
  windows_.insert_or_assign(id, std::move(native));
  return window;
}

Result<void> GtkBackend::create_window(WindowId id, const detail::WindowSetup& setup) {
  NativeWindow& window = add_window(id);
  if (auto built = build_native_window(window, context_for(setup.data_directory), setup); !built) {
    if (window.window) gtk_widget_destroy(window.window);
    windows_.erase(id);
    return built;
  }
  return {};
}

Result<void> GtkBackend::load_url(WindowId id, const std::string& url) {
  NativeWindow* native = find(id);
  if (!native) return fail("no such window");
  webkit_web_view_load_uri(native->view, url.c_str());
  return {};
}

std::string GtkBackend::current_url(WindowId id) const {
  const auto found = windows_.find(id);
  if (found == windows_.end()) return {};
  const char* uri = webkit_web_view_get_uri(found->second->view);
  return uri ? uri : "";
}

bool GtkBackend::page_loading(WindowId id) const {
  const auto found = windows_.find(id);
  return found != windows_.end() && webkit_web_view_is_loading(found->second->view);
}

void GtkBackend::return_memory_soon() {
  if (memory_return_due_) return;
  memory_return_due_ = true;
  after(memory_return_delay_ms, [this] {
    memory_return_due_ = false;
    return_freed_memory();
  });
}

NativeWindow* GtkBackend::find(WindowId id) {
  const auto found = windows_.find(id);
  return found == windows_.end() ? nullptr : found->second.get();
}

NativeWindow* GtkBackend::find_by_view(WebKitWebView* view) {
  for (const auto& [_, native] : windows_) {
    if (native->view == view) return native.get();
  }
  return nullptr;
}

void GtkBackend::after(unsigned milliseconds, std::function<void()> task) {
  g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, run_task, new std::function<void()>(std::move(task)),
                     delete_task);
}

void GtkBackend::forget_window(WindowId id) {
  // Its question, if any, goes with it (destroyed with its parent).
  questions_.erase(id);
  const auto found = windows_.find(id);
  if (found == windows_.end()) return;
  NativeWindow* native = found->second.get();
  // The view may outlive this record briefly; it must not call back into it.
  g_signal_handlers_disconnect_by_data(native->view, native);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(native->view), native);
  g_signal_handlers_disconnect_by_data(native->window, native);
  release_stage(*native);
  windows_.erase(found);
  return_memory_soon();
  host_->on_window_destroyed(id);
}

}  // namespace shell::gtk
