#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge/page_scripts.hpp"
#include "core/policy/navigation_guard.hpp"
#include "core/policy/page_reach.hpp"
#include "shell/app_config.hpp"
#include "shell/assets.hpp"
#include "shell/error.hpp"
#include "shell/window_config.hpp"

namespace shell {
using WindowId = std::uint32_t;
}

namespace shell::detail {

// Why a window's web content process went away.
enum class WebProcessEnd { crashed, memory_limit, terminated, unresponsive, browser_exited };
// What the engine said of a top-level navigation that did not end in the page it went for, in words both
// engines' reports map to. The backends only name it; what the window shows then is the core's rule
// (core/app/load_failure_rule.hpp).
enum class LoadFailure {
  host_not_found,
  connection_failed,   // no connection could be made (the server is unreachable)
  connection_refused,
  connection_reset,    // the connection broke before an answer came
  timed_out,
  certificate,         // the server's certificate, or the client's, was not accepted
  network_gone,        // the machine lost its network
  cancelled,           // by the shell, the person or a newer navigation
  aborted,             // stopped on the engine's side: window.stop(), a download, a hand-over to another program
  authentication_required,  // the server or a proxy asks for credentials
  http_error,          // the server answered with an error page, or an answer the engine could not use
  unknown,
};

// Where a page call's answer goes. The backend implements it on top of its engine's own value passing;
// send() is called at most once, on the UI thread. Destroying a channel without sending leaves the
// page's call unanswered.
class ReplyChannel {
 public:
  virtual ~ReplyChannel() = default;
  // `envelope` is a JSON object: {"ok": value} or {"err": "text"}.
  virtual void send(std::string envelope) = 0;
};

// A document asks the engine to go somewhere in its own window: the page itself or one of its frames.
struct NavigationAsk {
  // The engine's URL of the window's committed top-level document, empty while the window has none yet.
  std::string_view from_document_url;
  std::string_view target_url;
  // In answer to a person's click or key.
  bool user_initiated = false;
};

// What becomes of a page's request for a new window. For Reach::popup the backend makes, at once, a window of
// the program with the id `popup`: the engine's own new view, related to the opener's (so that window.opener
// and postMessage work both ways, and it shares the opener's session), without the bridge (WebKitGTK gives it
// the opener's page scripts, which post nothing there), owned by the opener and closed with it. Its
// navigations, its close and its end reach the core under that id like any window's. For every other answer
// the backend makes no window.
struct NewWindowAnswer {
  Reach reach = Reach::refused;
  WindowId popup = 0;
};

// What the platform-neutral core offers a backend. Every member is called on the UI thread.
class BackendHost {
 public:
  virtual ~BackendHost() = default;

  // A message from the bridge script of a top-level document. `document_url` is the engine's URL of the
  // committed document that sent it, never anything the message says.
  virtual void on_page_message(WindowId window, std::string_view document_url, std::string_view message_json,
                               std::unique_ptr<ReplyChannel> reply) = 0;

  // Whether a document in `window` may go to `ask.target_url` in the window. A backend refuses what this
  // refuses; what it allows takes the engine's default course. An address that the engine does not show
  // (mailto:, tel:, another program's scheme) is always refused here: the core has handed it to the system
  // (through Backend::open_with_system) or refused it with a log line, and the page stays where it is.
  virtual bool allow_navigation(WindowId window, const NavigationAsk& ask) = 0;

  // A document in `window` asks for a new window (script window.open, or a link the person opens in a new
  // window). The core has carried out a hand-over to the system and logged a refusal before it answers.
  virtual NewWindowAnswer on_new_window(WindowId window, std::string_view from_document_url,
                                        const NewWindowAsk& ask) = 0;

  // A page of `window` whose top-level document is at `document_url` asks for a permission. `ask` means the
  // backend puts the question to the person (permission_question() gives its words), then tells the core
  // the answer with on_permission_answered(); the core remembers it until the program ends.
  virtual PermissionAnswer on_permission_request(WindowId window, std::string_view document_url,
                                                 PagePermission what) = 0;
  virtual void on_permission_answered(std::string_view document_url, PagePermission what, bool granted) = 0;

  // A download of a page of `window` has ended: saved as `file_name` (its name only), or not, for `failure`
  // (the person cancelled it, the network or the disk failed). Never the file's address: its query may hold a
  // session.
  virtual void on_download_ended(WindowId window, std::string_view file_name, std::optional<std::string_view> failure) = 0;

  // A window that show_window() put on screen is there with its page as the page last drew it (while the
  // window was hidden): it is no blank window, and a close need not wait for the page's next signal. A
  // backend that cannot tell what a hidden window holds never calls this.
  virtual void on_shown_with_page(WindowId window) = 0;

  // The person asked to close a window (close button, keyboard). Returns whether to let it close.
  virtual bool on_close_requested(WindowId window) = 0;

  // A window is gone, whoever closed it.
  virtual void on_window_destroyed(WindowId window) = 0;

  // An engine that builds web views asynchronously could not complete the one of a window whose
  // create_window() had already succeeded. At start-up this ends the program as a failed create_window().
  virtual void on_web_view_failed(WindowId window, const Error& error) = 0;

  // The web process behind a window's view ended. The backend has already made the view usable again
  // (WebView2: a recreated controller, or environment when the browser process is gone) or queues the next
  // load_url() until it is. The core decides what the window shows next.
  virtual void on_web_process_ended(WindowId window, WebProcessEnd why) = 0;

  // Whether a window's page takes input: false when the engine says it has ignored input for a while (it
  // may say so again while it lasts; WebView2 repeats it every 15 s or so), true when it answers again. A
  // merely busy page is not ended for it: the core asks the person, through ask_wait_or_reload(), once it
  // has lasted unresponsive_patience.
  virtual void on_page_responsive(WindowId window, bool responsive) = 0;
  // The person's answer to ask_wait_or_reload(): reload, or wait on.
  virtual void on_wait_or_reload_answer(WindowId window, bool reload) = 0;

  // A top-level navigation of a window did not end in its page (never a sub-resource; only the window's
  // latest navigation). `url` is the address it tried. The backend reports every kind; the core decides.
  virtual void on_load_failed(WindowId window, std::string_view url, LoadFailure why) = 0;

  // Answers a request of the local asset scheme.
  // `use_https`: the window addresses local pages with https (Windows only; Linux has one origin).
  virtual AssetResponse serve_asset(std::string_view request_url, bool use_https) = 0;

  // The scripts added to every top-level document before its own scripts, in order, each in its world.
  virtual const std::vector<PageScript>& page_scripts() const = 0;

  // The system asked the whole program to end: a signal, the end of the session, a close from outside.
  virtual void on_quit_requested() = 0;

  // A later start of the program asked this one to come to the front, and ended.
  virtual void on_activation_requested() = 0;

  // A later start of the program handed this one an address from outside (a lumetra: link the system
  // started it with), and ended. `address` is the text as it arrived, not yet judged.
  virtual void on_outside_address(std::string_view address) = 0;
};

// What a start finds when it claims the program for its user.
enum class InstanceClaim {
  first,            // no other start runs: this one goes on, and later starts reach it
  unguarded,        // the claim could not be made (logged): this one goes on without it
  raised_running,   // another start runs and was asked to come to the front
  running_silent,   // another start runs but did not answer (logged)
};

// Everything a backend needs to create one window: its definition and the shell-wide settings.
struct WindowSetup {
  const WindowConfig* config = nullptr;
  // The address the web view loads first (an app page already turned into a local-scheme URL).
  std::string start_url;
  // The web view is made, but loads nothing until the shell calls load_url(): a hidden window's page waits
  // while the window on screen paints its first frame, so as not to take the processors from it.
  bool hold_first_load = false;
  // The view draws through the engine's graphics pipeline (GPU compositing). A window that opens on one of
  // the program's own stored pages (small, and on screen at once) draws without it: its first frame then does
  // not wait for the engine to bring that pipeline up, which takes over a second of processor time where the
  // GPU is emulated (a virtual machine, a remote session), and its animation costs less there too. Backends
  // that cannot choose per view ignore it.
  bool accelerated_drawing = true;
  // Per-user browser data folder shared by every web view; empty lets the engine choose.
  std::string data_directory;
  std::span<const std::uint8_t> icon_rgba;  // 32 x 32 RGBA
  bool devtools = false;
};

// The platform half of the shell. One implementation per target; the headless one serves tests.
class Backend {
 public:
  virtual ~Backend() = default;

  // Runs the event loop on the calling thread, which becomes the UI thread. `on_ready` runs once on the
  // loop as soon as it is running. Returns when quit() has been called.
  virtual void run(BackendHost& host, std::function<void()> on_ready) = 0;

  // Thread-safe. Queues `task` to run on the UI thread; false once the loop has ended.
  virtual bool post(std::function<void()> task) = 0;

  // UI thread only.
  virtual Result<void> create_window(WindowId id, const WindowSetup& setup) = 0;
  virtual Result<void> close_window(WindowId id) = 0;
  virtual Result<void> show_window(WindowId id) = 0;
  virtual void quit() = 0;

  // UI thread only. Loads `url` as the window's top-level document; the window keeps its place, size and
  // visibility.
  virtual Result<void> load_url(WindowId id, const std::string& url) = 0;
  // UI thread only. The address of the window's current top-level document (what a reload would load),
  // or empty when it has none.
  virtual std::string current_url(WindowId id) const = 0;
  // UI thread only. Whether the window's top-level document is still loading (navigation under way, or
  // the document not yet loaded). The shell waits longer for the paint of a page that is still on its way.
  // The default: never known to be loading.
  virtual bool page_loading(WindowId) const { return false; }

  // UI thread only. The page of a window that the shell put on screen (created visible, or shown) has
  // painted: its bridge sent the "painted" signal, two animation frames after its document became
  // visible. Called again for each later signal of that window (its document became visible once more).
  // A backend that keeps a window off screen until its page has painted, or covers a view until it has
  // drawn, acts on it. The default does nothing.
  virtual void page_painted(WindowId) {}
  // UI thread only. The shell stopped waiting for the "painted" signal of a window it put on screen: the
  // page has none to send (another origin's, which has no bridge) or took too long. A backend that keeps
  // the window off screen until its page has painted shows it now. The default does nothing.
  virtual void paint_given_up(WindowId) {}

  // UI thread only. Asks the person, in the platform's own question and without blocking the UI thread,
  // whether to wait for the window's page or to reload it; the answer comes through
  // BackendHost::on_wait_or_reload_answer. Never from inside an engine's event handler.
  virtual void ask_wait_or_reload(WindowId) {}
  // UI thread only. The page answers again: the question goes by itself, and no answer follows.
  virtual void withdraw_wait_or_reload(WindowId) {}
  // UI thread only. The person chose to reload an unresponsive page: its web process is ended and made
  // again, which is then reported through on_web_process_ended(unresponsive).
  virtual void restart_page(WindowId) {}

  // Before run() only: claims the program `identifier` for this user, before anything touches the per-user
  // browser data. The first start keeps the claim until it ends and hears later ones through
  // BackendHost::on_activation_requested and on_outside_address; a later start asks the first to come to the
  // front or, when `address` is not empty, hands it that address (at most outside_address_limit bytes).
  virtual InstanceClaim claim_instance(const std::string& /*identifier*/, const std::string& /*address*/) {
    return InstanceClaim::first;
  }

  // Before run() only. The arguments the program was started with, past its own name, in UTF-8.
  virtual std::vector<std::string> command_line() const { return {}; }

  // UI thread only. Hands `url` to the system's default handler for its kind: the browser, the mail program,
  // the dialler. The core hands over only what system_may_open() allows, and only on a person's click.
  virtual Result<void> open_with_system(const std::string& url) = 0;

  // UI thread only. Brings a window that is on screen to the front and gives it the focus.
  virtual void raise_window(WindowId) {}

  // The platform's per-user folder for application data (XDG data home, Local AppData), or empty.
  virtual std::string user_data_root() const = 0;

  virtual Platform platform() const = 0;
};

}  // namespace shell::detail
