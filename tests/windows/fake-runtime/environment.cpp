// ICoreWebView2Environment: makes controllers (one view each) and the responses the program serves.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "creation_trouble.hpp"
#include "objects.hpp"
#include "page.hpp"
#include "ui_thread.hpp"
#include "view_window.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

// How long a controller takes to be made: LUMETRA_FAKE_RUNTIME_T4=<ms> makes it long enough for a test to
// destroy its parent window meanwhile.
unsigned creation_ms() {
  // Read once, on the first creation; changing the variable later in the process has no effect.
  static const unsigned ms = number_variable(L"LUMETRA_FAKE_RUNTIME_T4", 30);
  return ms;
}

// Gives each environment its index, counting from 0. Indexes are not reused, so a later
// environment is not mistaken for an ended one.
int environments_made = 0;
// Nothing is taken out again: once an index is here, its environment refuses new controllers for
// the rest of the process.
std::set<int> ended_environments;

class Environment : public ComObject<Environment> {
 public:
  static constexpr std::string_view name = "ICoreWebView2Environment";
  static constexpr auto& methods = environment_methods;
  static constexpr std::array ids{iid::environment};

  Environment() : index_(environments_made++) {}

  template <class Table>
  static void fill(Table& table) {
    // The number beside each name is its place in the interface's table. Counting starts at 3
    // because QueryInterface, AddRef and Release hold 0 to 2.
    table[slot(methods, "CreateCoreWebView2Controller", 3)] = to_slot(&create_controller);
    table[slot(methods, "CreateWebResourceResponse", 4)] = to_slot(&create_response);
    table[slot(methods, "get_BrowserVersionString", 5)] = to_slot(&browser_version);
    table[slot(methods, "add_NewBrowserVersionAvailable", 6)] = to_slot(&add_version_handler);
    table[slot(methods, "remove_NewBrowserVersionAvailable", 7)] = to_slot(&remove_version_handler);
  }

  void on_final_release() { log_event("environment_released"); }

 private:
  // Refuses bad requests at once, otherwise adds the view and leaves two ways to finish: the timer
  // set below, or abort_creation when the parent is destroyed. Whichever comes first calls the
  // handler, and the other then does nothing.
  static HRESULT STDMETHODCALLTYPE create_controller(void* face, HWND parent, void* handler) {
    if (!handler) return E_POINTER;
    // HWND_MESSAGE is a special value and not a window handle, so it has to be let through before
    // IsWindow is asked.
    if (parent != HWND_MESSAGE && !IsWindow(parent)) {
      log_event("create_controller_refused", {{"parent", window_state(parent)}});
      return E_INVALIDARG;
    }
    // Tested before add_view, so a refused call leaves no view behind.
    if (ended_environments.contains(of(face).index_)) {
      log_event("create_controller_refused", {{"parent", window_state(parent)}, {"environment", of(face).index_},
                                              {"reason", "browser process exited"}});
      return win32_error(ERROR_INVALID_STATE);
    }
    // Both lambdas below hold this reference, so the View must keep its address until the creation
    // has ended.
    View& view = add_view(parent);
    view.environment = of(face).index_;
    // The view's window joins the parent before the call returns, as the real runtime's does.
    create_view_window(view);
    Json event = view_fields(view);
    event["environment"] = view.environment;
    log_event("create_controller", std::move(event));
    // A parent window destroyed first completes the creation with E_ABORT at once, before DestroyWindow returns.
    auto pending = std::make_shared<bool>(true);
    // The shared flag decides who finishes. With a delay of 30 ms and the parent destroyed after
    // 10, this sets it to false and reports E_ABORT; at 30 the timer finds false and returns.
    view.abort_creation = [&view, handler = Held(handler), pending] {
      if (!std::exchange(*pending, false)) return;
      Json failed = view_fields(view);
      failed["result"] = hresult_text(E_ABORT);
      log_event("controller_failed", std::move(failed));
      invoke_handler(handler.get(), E_ABORT, nullptr);
    };
    // Holding the environment keeps it alive until the creation ends, even if the program releases
    // it meanwhile.
    later(creation_ms(), [&view, handler = Held(handler), environment = Held(face), pending] {
      if (!std::exchange(*pending, false)) return;
      // Also drops the handler reference that the abort lambda holds.
      view.abort_creation = nullptr;
      if (const auto failure = next_controller_failure()) {
        Json failed = view_fields(view);
        failed["result"] = hresult_text(*failure);
        log_event("controller_failed", std::move(failed));
        // The view is closed before the handler hears of the failure.
        close_view(view, "creation failed");
        invoke_handler(handler.get(), *failure, nullptr);
        return;
      }
      void* controller = make_controller(view);
      log_event("controller_created", view_fields(view));
      watch_views();
      invoke_handler(handler.get(), S_OK, controller);
      // The handler has added its own reference if it keeps the controller; this gives up the one
      // from make_controller.
      release(controller);
    });
    return S_OK;
  }

  static HRESULT STDMETHODCALLTYPE create_response(void*, void* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                   void** out) {
    if (!out) return E_POINTER;
    // A null reason or header text stays distinct from an empty one: it is logged as JSON null.
    // The log entry must come before make_response, which moves both copies away.
    auto reason_copy = copy_in(reason);
    auto headers_copy = copy_in(headers);
    log_event("response_created", {{"status", status},
                                   {"reason", reason_copy ? Json(to_utf8(*reason_copy)) : Json(nullptr)},
                                   {"headers", headers_copy ? Json(to_utf8(*headers_copy)) : Json(nullptr)},
                                   {"has_content", content != nullptr}});
    *out = make_response(Held(content), status, std::move(reason_copy), std::move(headers_copy));
    return S_OK;
  }

  static HRESULT STDMETHODCALLTYPE browser_version(void*, LPWSTR* out) { return hand_out(L"120.0.2210.91", out); }

  static HRESULT STDMETHODCALLTYPE add_version_handler(void* face, void* handler, EventToken* token) {
    if (!handler || !token) return E_POINTER;
    token->value = new_token();
    // Stored as a Held, so the handler lives as long as the environment.
    of(face).version_handlers_.emplace_back(handler);
    log_event("add_handler", {{"method", "add_NewBrowserVersionAvailable"}, {"token", token->value}});
    return S_OK;
  }

  // Any token is accepted and only logged. The stored handlers are left alone, as nothing raises
  // them.
  static HRESULT STDMETHODCALLTYPE remove_version_handler(void*, EventToken token) {
    log_event("remove_handler", {{"method", "remove_NewBrowserVersionAvailable"}, {"token", token.value}});
    return S_OK;
  }

  int index_;
  std::vector<Held> version_handlers_;  // never raised: the fake's version does not change
};

}  // namespace

// The caller owns the reference returned and has to release it.
void* make_environment() { return (new Environment)->pointer(); }

// Takes the index that create_controller logs as "environment". Here it affects later creations
// only, which fail with ERROR_INVALID_STATE.
void end_browser_process(int environment) { ended_environments.insert(environment); }

}  // namespace fake
