#include "gtk/gtk_backend.hpp"

#include <gtk/gtk.h>

#include "core/app/handover_mode.hpp"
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

// How long a window's cover, and a close that would uncover the window, wait for the frame its page reported
// painted to be drawn. It usually comes a frame or two after the signal, but a busy machine can take longer
// to bring a page that moved into its window back on screen; the limit is for a view that never draws again.
// The cover shows the page as it was and the window above keeps animating, so waiting is better than
// uncovering a view that has not drawn.
constexpr unsigned frame_limit_ms = 4000;
// A closed view's engine objects go a moment after its window.
constexpr unsigned memory_return_delay_ms = 500;

// Unmapped first, in one piece: destroying a mapped window takes its view's window away before its own,
// which would show the bare window for a moment.
void take_away(GtkWidget* window) {
  gtk_widget_hide(window);
  gtk_widget_destroy(window);
}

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
  instance_.listen([this] { host_->on_activation_requested(); });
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

detail::InstanceClaim GtkBackend::claim_instance(const std::string& identifier) {
  return instance_.claim(identifier);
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

Result<void> GtkBackend::close_window(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end()) return fail("no such window");
  // The page beneath has painted, but its frame reaches the screen only at its view's next draw.
  if (detail::wait_for_paint && frame_due_on_screen(id)) {
    closes_waiting_.push_back(id);
    return {};
  }
  take_away(found->second->window);
  return {};
}

Result<void> GtkBackend::show_window(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end()) return fail("no such window");
  NativeWindow& native = *found->second;
  // Mapping without presenting: the hand-over does not take the keyboard focus on its own.
  gtk_window_set_focus_on_map(GTK_WINDOW(native.window), FALSE);
  // A window still waiting on its stage for its first paint goes on screen now, as far as it has got: the
  // window shown here goes beneath it and must not appear over nothing (seen on a first start beside two
  // busy processes, the loading page's first frame still to come when main was shown).
  for (const auto& [other, waiting] : windows_) {
    if (other != id && waiting->visible_when_painted && waiting->stage) leave_stage(*waiting);
  }
  // A window shown while another of the program's windows is on screen goes beneath it and paints there
  // unseen (a covered view still renders); the window above is closed once it has (the hand-over).
  NativeWindow* above = detail::wait_for_paint ? window_on_screen(id) : nullptr;
  if (native.stage && above && stage_shows_page(native)) {
    // The page has drawn on its stage while the window was hidden (main: seconds ago). The window goes on
    // screen with that picture now, and the close it replaces need not wait for the page's next signal.
    leave_stage(native, above);
    post([this, id] { host_->on_shown_with_page(id); });
  } else if (native.stage && above) {
    // Nothing on the stage yet: the window goes on screen with the stage's picture once the page has
    // signalled, and the close it replaces waits for it meanwhile (frame_due_on_screen). Where the
    // compositor stacks the windows it goes on top, so it must never go up over a stage that is still empty.
    leave_stage_once_painted(native);
  } else if (native.stage) {
    // The page has rendered on the stage all along: the window appears with its last picture.
    leave_stage(native, above);
  } else {
    map_window(native, above);
  }
  return {};
}

NativeWindow* GtkBackend::window_on_screen(WindowId except) {
  for (const auto& [id, native] : windows_) {
    if (id != except && gtk_widget_get_mapped(native->window)) return native.get();
  }
  return nullptr;
}

void GtkBackend::page_painted(WindowId id) {
  NativeWindow* native = find(id);
  if (!native) return;
  // On screen, its first frame still to come: the view moves in after it, and its page is asked again then.
  if (native->cover_due) return;
  // A shown window's page has drawn on its stage: the stage holds that frame, as a rule. Where it still held
  // nothing (seen at scale 2 with a heavy page: main on screen in the toolkit's own colour for over a second
  // after the loading window went), the close waits for the view's own first draw of the page below instead.
  if (native->stage && native->shown) {
    leave_stage(*native, window_on_screen(id));
    if (cover_shows_page(*native)) return;
  } else if (native->stage) {
    return leave_stage_when_drawn(*native);
  }
  native->frame_due = true;
  // A view that does not draw again must not hold a close, or keep a cover, for long. The limit is this
  // window's own: another window's signal, earlier, must not cut its wait short (seen: the loading window's
  // limit ran out 0.4 s after main's page had painted, and closed it over a main that had not drawn yet).
  const unsigned round = ++native->frame_round;
  after(frame_limit_ms, [this, id, round] {
    if (NativeWindow* window = find(id); window && window->frame_due && window->frame_round == round) {
      window->frame_due = false;
      frame_drawn(id);
    }
  });
}

void GtkBackend::paint_given_up(WindowId id) {
  if (NativeWindow* native = find(id); native && native->stage) leave_stage(*native, window_on_screen(id));
}

void GtkBackend::frame_drawn(WindowId id) {
  if (NativeWindow* native = find(id)) uncover(*native);
  close_waiting();
}

void GtkBackend::cover_drawn() { close_waiting(); }

bool GtkBackend::frame_due_on_screen(WindowId except) const {
  for (const auto& [id, native] : windows_) {
    if (id == except) continue;
    if (native->frame_due && gtk_widget_get_mapped(native->window)) return true;
    // Shown, and on its way onto the screen once its page has signalled on the stage, or mapped but not yet
    // drawn.
    if ((native->stage && native->shown) || native->cover_due) return true;
  }
  return false;
}

void GtkBackend::close_waiting() {
  auto waiting = std::move(closes_waiting_);
  closes_waiting_.clear();
  for (const WindowId id : waiting) {
    const auto found = windows_.find(id);
    if (found == windows_.end()) continue;
    if (frame_due_on_screen(id)) {
      closes_waiting_.push_back(id);
      continue;
    }
    take_away(found->second->window);
  }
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
