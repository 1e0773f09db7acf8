// ICoreWebView2NewWindowRequestedEventArgs(2): the page asked for a window (window.open, a link to _blank),
// with the features and name it gave. The program may mark it handled, and then no window opens unless it
// puts a web view of its own as the new window; a deferral lets it do that after its handler has returned.
#include <memory>
#include <utility>

#include "objects.hpp"
#include "ui_thread.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

// Answers from an optional size. Without one, HasSize is FALSE and both height and width read 0; a
// position is always reported as absent.
class WindowFeatures : public ComObject<WindowFeatures> {
 public:
  static constexpr std::string_view name = "ICoreWebView2WindowFeatures";
  static constexpr auto& methods = window_features_methods;
  static constexpr std::array ids{iid::window_features};

  explicit WindowFeatures(std::optional<WindowSize> size) : size_(size) {}

  template <class Table>
  static void fill(Table& table) {
    table[slot(methods, "get_HasPosition", 3)] = to_slot(&get_has_position);
    table[slot(methods, "get_HasSize", 4)] = to_slot(&get_has_size);
    table[slot(methods, "get_Height", 7)] = to_slot(&get_height);
    table[slot(methods, "get_Width", 8)] = to_slot(&get_width);
  }

 private:
  static HRESULT STDMETHODCALLTYPE get_has_position(void*, BOOL* out) {
    if (!out) return E_POINTER;
    *out = FALSE;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_has_size(void* face, BOOL* out) {
    if (!out) return E_POINTER;
    *out = of(face).size_ ? TRUE : FALSE;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_height(void* face, UINT32* out) {
    if (!out) return E_POINTER;
    *out = of(face).size_ ? of(face).size_->height : 0;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_width(void* face, UINT32* out) {
    if (!out) return E_POINTER;
    *out = of(face).size_ ? of(face).size_->width : 0;
    return S_OK;
  }

  std::optional<WindowSize> size_;
};

// Gathers the program's answer to one window request in outcome_ and hands it to the settled_
// callback, which logs it and navigates the new view. The object also keeps this request's hold on
// the opener's scripts, which a deferral starts and which ends with the deferral or with a new
// window being put.
class NewWindowRequestedArgs : public ComObject<NewWindowRequestedArgs> {
 public:
  static constexpr std::string_view name = "ICoreWebView2NewWindowRequestedEventArgs";
  static constexpr auto& methods = new_window_requested_args_methods;
  static constexpr std::array ids{iid::new_window_requested_args, iid::new_window_requested_args2};

  NewWindowRequestedArgs(WindowRequest request, std::function<void(const WindowRequestOutcome&)> settled)
      : request_(std::move(request)), settled_(std::move(settled)) {}

  template <class Table>
  static void fill(Table& table) {
    // One table serves both interface versions, because the second extends the first: get_Name, at
    // place 11, is its addition.
    table[slot(methods, "get_Uri", 3)] = to_slot(&get_uri);
    table[slot(methods, "put_NewWindow", 4)] = to_slot(&put_new_window);
    table[slot(methods, "put_Handled", 6)] = to_slot(&put_handled);
    table[slot(methods, "get_Handled", 7)] = to_slot(&get_handled);
    table[slot(methods, "get_IsUserInitiated", 8)] = to_slot(&get_user_initiated);
    table[slot(methods, "GetDeferral", 9)] = to_slot(&get_deferral);
    table[slot(methods, "get_WindowFeatures", 10)] = to_slot(&get_features);
    table[slot(methods, "get_Name", 11)] = to_slot(&get_name);
  }

  void handlers_returned() {
    handlers_returned_ = true;
    // Without a deferral the answer is final once the last handler has returned, so it is settled
    // here.
    if (!outcome_.deferred) settle();
  }

  HRESULT complete_deferral() {
    // Once only, on the UI thread (the log line says which thread).
    if (deferral_completed_) log_event("deferral_completed_again", {{"uri", to_utf8(request_.uri)}});
    // Completing is refused when no deferral was taken, and also the second time. The flag belongs
    // to the request, so it covers every deferral object handed out for it.
    if (!outcome_.deferred || deferral_completed_) return win32_error(ERROR_INVALID_STATE);
    deferral_completed_ = true;
    // Does nothing when put_NewWindow has already ended the hold, as holding_ is false by then.
    release_opener();
    if (handlers_returned_) settle();
    return S_OK;
  }

  // Until the deferral completes or a new window is put, the opener's scripts wait.
  void hold_opener() {
    // The opener is looked up by index each time instead of being kept as a pointer, and a lookup
    // that finds none is simply skipped.
    View* opener = view_at(request_.opener);
    // A request holds its opener once at most, so a second GetDeferral during the hold does not
    // raise the count again.
    if (!opener || holding_) return;
    holding_ = true;
    ++opener->scripts_held;
  }
  void release_opener() {
    View* opener = view_at(request_.opener);
    // The order of the tests matters: the exchange ends this request's own hold, and only a
    // request that had one lowers the count. With two requests holding, the first release goes
    // from 2 to 1 and stops; the second reaches 0 and lets the steps go.
    if (!opener || !std::exchange(holding_, false) || --opener->scripts_held) return;
    // The list is emptied before its steps are handed on. They go through later, not called here,
    // because this runs inside the program's own put_NewWindow or Complete.
    for (auto& step : std::exchange(opener->held_steps, {})) later(0, std::move(step));
  }

 private:
  void settle() {
    if (!settled_) return;
    // The callback is taken out and the member cleared before the call, so it runs at most once
    // even if it leads back here. The explicit null is needed because a moved-from std::function
    // has no specified content.
    auto settled = std::move(settled_);
    settled_ = nullptr;
    settled(outcome_);
  }

  static HRESULT STDMETHODCALLTYPE get_uri(void* face, LPWSTR* out) { return hand_out(of(face).request_.uri, out); }
  // The view must be of the opener's environment and never navigated; whatever is set up on it comes first.
  static HRESULT STDMETHODCALLTYPE put_new_window(void* face, void* webview) {
    NewWindowRequestedArgs& self = of(face);
    View* view = view_of_webview(webview);
    // The null test must come first, as the others read the view. navigate raises
    // last_navigation_id at once, before its delay, so a view that has merely been told to
    // navigate is refused too.
    const char* refused = !view                                                    ? "not a view of the runtime's"
                          : view->environment != self.request_.opener_environment ? "another environment"
                          : view->last_navigation_id != 0                         ? "already navigated"
                                                                                  : nullptr;
    // A refusal leaves the outcome and the hold on the opener as they were, so the program can
    // still put another view.
    if (refused) {
      log_event("new_window_refused", {{"uri", to_utf8(self.request_.uri)}, {"reason", refused}});
      return E_INVALIDARG;
    }
    view->given_as_new_window = true;
    // Putting the view does not settle the request. The view is sent to the page's address only
    // when the callback runs, which leaves the program time to set it up.
    self.outcome_.new_window = Held(webview);
    self.release_opener();
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE put_handled(void* face, BOOL handled) {
    of(face).outcome_.handled = handled != FALSE;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_handled(void* face, BOOL* out) {
    if (!out) return E_POINTER;
    *out = of(face).outcome_.handled ? TRUE : FALSE;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_user_initiated(void* face, BOOL* out) {
    if (!out) return E_POINTER;
    *out = of(face).request_.user_initiated ? TRUE : FALSE;
    return S_OK;
  }
  // Only declared here, since the body creates a WindowDeferral, a class that is defined further
  // down and itself needs this one.
  static HRESULT STDMETHODCALLTYPE get_deferral(void* face, void** out);
  static HRESULT STDMETHODCALLTYPE get_features(void* face, void** out) {
    if (!out) return E_POINTER;
    *out = (new WindowFeatures(of(face).request_.size))->pointer();
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_name(void* face, LPWSTR* out) { return hand_out(of(face).request_.name, out); }

  WindowRequest request_;
  std::function<void(const WindowRequestOutcome&)> settled_;
  WindowRequestOutcome outcome_;
  bool handlers_returned_ = false;
  bool deferral_completed_ = false;
  bool holding_ = false;
};

// Lets the program answer after its handler has returned. It holds the arguments object, because
// the navigation releases its own reference as soon as the handlers are done.
class WindowDeferral : public ComObject<WindowDeferral> {
 public:
  static constexpr std::string_view name = "ICoreWebView2Deferral";
  static constexpr auto& methods = deferral_methods;
  static constexpr std::array ids{iid::deferral};

  explicit WindowDeferral(void* args) : args_(args) {}

  template <class Table>
  static void fill(Table& table) {
    table[slot(methods, "Complete", 3)] = to_slot(&complete);
  }

 private:
  static HRESULT STDMETHODCALLTYPE complete(void* face) {
    return NewWindowRequestedArgs::of(of(face).args_.get()).complete_deferral();
  }

  Held args_;
};

// Each call hands out a new deferral object, yet they all complete the same request. The deferred
// mark is never taken back, so from here on handlers_returned does not settle.
HRESULT STDMETHODCALLTYPE NewWindowRequestedArgs::get_deferral(void* face, void** out) {
  if (!out) return E_POINTER;
  of(face).outcome_.deferred = true;
  of(face).hold_opener();
  *out = (new WindowDeferral(face))->pointer();
  return S_OK;
}

}  // namespace

// The caller owns the result and releases it after new_window_handlers_returned.
void* make_new_window_requested_args(WindowRequest request, std::function<void(const WindowRequestOutcome&)> settled) {
  return (new NewWindowRequestedArgs(std::move(request), std::move(settled)))->pointer();
}

// To be called once the last handler has returned and before the release; without it an undeferred
// request would never settle.
void new_window_handlers_returned(void* args) { NewWindowRequestedArgs::of(args).handlers_returned(); }

}  // namespace fake
