#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/app/crash_counter.hpp"
#include "core/app/paint_watch.hpp"
#include "core/app/recovery_page.hpp"
#include "core/backend.hpp"
#include "core/policy/origin.hpp"
#include "core/runtime/runtime.hpp"
#include "shell/app.hpp"

namespace shell::detail {

// What the core knows of one window. The native window itself belongs to the backend.
struct WindowRecord {
  std::string label;
  bool visible = false;
  bool closed_by_person = false;
  bool use_https_scheme = false;
  // The address the window's web view loaded first; the bridge answers documents of its origin only.
  std::string start_url;
  // The page the window's held first load opens instead of start_url: an address from outside, on the
  // start address's origin.
  std::string first_load;
  // A page the shell itself is loading into the window (a recovery page, a reload): its navigation is the
  // shell's own, allowed whatever document the window holds. Cleared once the navigation has been judged.
  std::string shell_load;
  // Where the last document that called the bridge stands. A page makes its calls from one address, and
  // reading that address anew for each of thousands of calls is the larger part of answering one.
  struct Caller {
    std::string document_url;
    bool bridge_reaches = false;
    CallOrigin origin;
  };
  std::optional<Caller> last_caller;
};

// The shared heart of an application: configuration, shared state, window registry, bridge dispatch and
// the worker pool. Handles keep it alive; the backend reaches it through BackendHost on the UI thread.
class AppCore final : public BackendHost, public std::enable_shared_from_this<AppCore> {
 public:
  AppCore(Context context, std::unordered_map<std::type_index, std::shared_ptr<void>> state,
          CommandHandler handler, StartupHook startup, std::unique_ptr<Backend> backend);
  ~AppCore() override;

  // Takes the builder's state, handler and hook.
  static std::shared_ptr<AppCore> create(Builder&& builder, Context context, std::unique_ptr<Backend> backend);

  // Runs the event loop on the calling thread until it ends. Returns the process's exit status.
  int run_loop();
  // Before run_loop() only: how long to wait for "painted" signals (tests shorten or lengthen it).
  void set_paint_waits(PaintWaits waits) { paint_waits_ = waits; }
  // How long a page may ignore input before the person is asked whether to wait or reload.
  void set_unresponsive_patience(std::chrono::steady_clock::duration patience) { unresponsive_patience_ = patience; }

  // Thread-safe members used by handles.
  std::optional<WindowId> find_window(std::string_view label) const;
  Result<void> request_close(WindowId id, const std::string& label);
  Result<void> request_show(WindowId id, const std::string& label);
  std::shared_ptr<void> find_state(std::type_index type) const;
  void spawn(Task task, std::string name);
  const Context& context() const { return context_; }
  bool on_ui_thread() const { return std::this_thread::get_id() == ui_thread_.load(); }
  // Queues work for the UI thread; false once the loop has ended.
  bool post(std::function<void()> task);

  // BackendHost.
  void on_page_message(WindowId window, std::string_view document_url, std::string_view message_json,
                       std::unique_ptr<ReplyChannel> reply) override;
  // Where pages may lead, pop-ups, the system's handlers, permissions and downloads (page_reach_host.cpp).
  bool allow_navigation(WindowId window, const NavigationAsk& ask) override;
  NewWindowAnswer on_new_window(WindowId window, std::string_view from_document_url, const NewWindowAsk& ask) override;
  PermissionAnswer on_permission_request(WindowId window, std::string_view document_url, PagePermission what) override;
  void on_permission_answered(std::string_view document_url, PagePermission what, bool granted) override;
  void on_download_ended(WindowId window, std::string_view file_name, std::optional<std::string_view> failure) override;
  void on_shown_with_page(WindowId window) override;
  bool on_close_requested(WindowId window) override;
  void on_window_destroyed(WindowId window) override;
  void on_web_view_failed(WindowId window, const Error& error) override;
  void on_web_process_ended(WindowId window, WebProcessEnd why) override;
  void on_load_failed(WindowId window, std::string_view url, LoadFailure why) override;
  void on_page_responsive(WindowId window, bool responsive) override;
  void on_wait_or_reload_answer(WindowId window, bool reload) override;
  AssetResponse serve_asset(std::string_view request_url, bool use_https) override;
  const std::vector<PageScript>& page_scripts() const override { return page_scripts_; }
  void on_quit_requested() override;
  void on_activation_requested() override;
  // Addresses from outside (outside_addresses.cpp).
  void on_outside_address(std::string_view address) override;

  const std::string& bridge_key() const { return bridge_key_; }
  Backend& backend() { return *backend_; }

 private:
  void start();
  Result<void> create_windows();
  WindowSetup setup_for(const WindowConfig& window) const;
  void fail_startup(const Error& error);

  // The close of a window, carried out on the UI thread once no other window would be uncovered blank.
  struct WaitingClose {
    WindowId id;
    std::string label;
    std::chrono::steady_clock::time_point asked_at;
  };
  void close_once_painted(WaitingClose close);
  bool only_window_on_screen(WindowId id) const;
  void close_now(WindowId id, const std::string& label);
  void recheck_closes();
  // The shell put `id` on screen: wait for its page's signal, for at most `limit`.
  void watch_paint(WindowId id, std::chrono::steady_clock::duration limit);
  void release_held_loads();
  // One wait for a window's "painted" signal: which round of it, when it began, when its limit runs out, and
  // until when a signal that is still to come (a page that loads or will signal) extends it.
  struct PaintWait {
    WindowId id;
    unsigned round;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point limit_at;
    std::chrono::steady_clock::time_point coming_until;
  };
  void give_up_unless_paint_coming(PaintWait wait);
  void wake_at(std::chrono::steady_clock::time_point when, std::function<void()> task);
  void on_page_signal(WindowId window, std::string_view document_url);
  // Whether this start goes on; when it does not, `status` is the process's exit status.
  bool claim_instance(int& status);

  // Addresses from outside (outside_addresses.cpp). The lumetra: address this start was given, judged (a
  // refusal is logged and leaves none).
  std::optional<std::string> address_from_command_line() const;
  // The page an address opens, or nothing (logged).
  std::optional<std::string> judge_outside_address(std::string_view address) const;
  // The window that frames the study app, while it exists.
  std::optional<WindowId> app_window() const;
  void open_in_app_window(const std::string& page);

  // Pop-ups (page_reach_host.cpp). The study app's origin ("scheme://host:port"), or empty.
  std::string app_origin() const;
  // Where a window's documents are judged from: its start address and local form, a pop-up's included.
  std::optional<std::pair<std::string, bool>> navigation_base(WindowId window) const;
  // Whether `window` was a pop-up; the pop-ups it opened close with it.
  bool forget_popup(WindowId window);
  void close_popups_of(WindowId opener);
  void hand_to_system(std::string_view url);

  // Crashed web processes and failed loads (web_process_recovery.cpp).
  std::vector<std::string> remote_origins() const;
  std::string return_address(WindowId window, const std::string& start_url, std::string_view tried) const;
  bool use_https_of(WindowId window) const;
  // The window's label and start address, while it exists.
  std::optional<std::pair<std::string, std::string>> find_record(WindowId window) const;
  void show_recovery_page(WindowId window, RecoveryReason reason, const std::string& return_to);
  // Loads `url` into the window as the shell's own navigation.
  Result<void> load_page(WindowId window, const std::string& url);

  // Pages that ignore input (unresponsive_pages.cpp): asks the person once the page has been unresponsive
  // for the whole round `round`.
  void ask_if_still_unresponsive(WindowId window, unsigned round);

  Context context_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> state_;
  CommandHandler handler_;
  StartupHook startup_;
  std::unique_ptr<Backend> backend_;
  Runtime runtime_;

  std::string bridge_key_;
  std::vector<PageScript> page_scripts_;

  mutable std::mutex windows_mutex_;
  std::map<WindowId, WindowRecord> windows_;

  // UI thread only.
  PaintWaits paint_waits_;
  PaintWatch paint_watch_;
  std::vector<WaitingClose> waiting_closes_;
  // Hidden windows whose first page waits for a visible window's first paint (UI thread).
  std::vector<WindowId> held_loads_;
  CrashCounter crashes_;
  // Windows whose page ignores input: the round of waiting, and whether the person is being asked.
  struct Unresponsive {
    unsigned round = 0;
    bool asked = false;
  };
  std::map<WindowId, Unresponsive> unresponsive_;
  std::chrono::steady_clock::duration unresponsive_patience_ = std::chrono::seconds(30);
  unsigned unresponsive_rounds_ = 0;
  bool quitting_ = false;
  // Each open pop-up's opener, and the id the next one gets (past every configured window's). UI thread only.
  std::map<WindowId, WindowId> popups_;
  WindowId next_popup_ = 1u << 16;
  // The person's answers to permission questions, by origin, until the program ends. UI thread only.
  std::map<std::pair<std::string, PagePermission>, bool> permission_answers_;

  // The page of the study app that this start was asked to open (a lumetra: address), or empty.
  std::string outside_page_;

  std::atomic<std::thread::id> ui_thread_{};
  std::atomic<bool> loop_running_{false};
  int exit_status_ = 0;
};

}  // namespace shell::detail
