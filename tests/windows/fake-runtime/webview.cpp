// ICoreWebView2: navigation, the scripts added to every document, the messages to and from the page and
// the requests the program serves. Of the later ICoreWebView2_N it answers for 4 and 18 only (downloads, which
// the fake's pages never start, and outside schemes), as a runtime that lacks the others.
#include <cwchar>

#include "busy_page.hpp"
#include "event_slots.hpp"
#include "objects.hpp"
#include "page.hpp"
#include "ui_thread.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

// The interface methods are static functions that get the caller's pointer as `face`; of(face)
// leads back to the object. Apart from the settings object it keeps no state: source, title,
// filters and the closed flag live in the View it refers to, so the methods mostly go through
// view_of.
class WebView : public ComObject<WebView> {
 public:
  static constexpr std::string_view name = "ICoreWebView2";
  static constexpr auto& methods = webview_methods;
  static constexpr std::array ids{iid::webview, iid::webview4, iid::webview18};

  explicit WebView(View& view) : view_(view) {}

  static View& view_of(void* face) { return of(face).view_; }

  // The number beside each name is the method's position in the COM table. IUnknown takes 0 to 2,
  // so the interface's own methods start at 3. An event takes two neighbouring slots, add and then
  // remove, which is why the event numbers step by two: 7, 9, 11. A wrong number would make the
  // program call a different method.
  template <class Table>
  static void fill(Table& table) {
    table[slot(methods, "get_Settings", 3)] = to_slot(&get_settings);
    table[slot(methods, "get_Source", 4)] = to_slot(&get_source);
    table[slot(methods, "Navigate", 5)] = to_slot(&navigate_to);
    table[slot(methods, "NavigateToString", 6)] = to_slot(&navigate_to_string);
    fill_event_pair<WebView, slot(methods, "add_NavigationStarting", 7)>(table);
    fill_event_pair<WebView, slot(methods, "add_ContentLoading", 9)>(table);
    fill_event_pair<WebView, slot(methods, "add_SourceChanged", 11)>(table);
    fill_event_pair<WebView, slot(methods, "add_HistoryChanged", 13)>(table);
    fill_event_pair<WebView, slot(methods, "add_NavigationCompleted", 15)>(table);
    fill_event_pair<WebView, slot(methods, "add_FrameNavigationStarting", 17)>(table);
    fill_event_pair<WebView, slot(methods, "add_FrameNavigationCompleted", 19)>(table);
    fill_event_pair<WebView, slot(methods, "add_ScriptDialogOpening", 21)>(table);
    fill_event_pair<WebView, slot(methods, "add_PermissionRequested", 23)>(table);
    fill_event_pair<WebView, slot(methods, "add_ProcessFailed", 25)>(table);
    table[slot(methods, "AddScriptToExecuteOnDocumentCreated", 27)] = to_slot(&add_script_slot);
    table[slot(methods, "RemoveScriptToExecuteOnDocumentCreated", 28)] = to_slot(&remove_script);
    table[slot(methods, "ExecuteScript", 29)] = to_slot(&execute_script);
    table[slot(methods, "PostWebMessageAsJson", 32)] = to_slot(&post_json);
    table[slot(methods, "PostWebMessageAsString", 33)] = to_slot(&post_string);
    fill_event_pair<WebView, slot(methods, "add_WebMessageReceived", 34)>(table);
    table[slot(methods, "get_CanGoBack", 38)] = to_slot(&cannot_go);
    table[slot(methods, "get_CanGoForward", 39)] = to_slot(&cannot_go);
    fill_event_pair<WebView, slot(methods, "add_NewWindowRequested", 44)>(table);
    fill_event_pair<WebView, slot(methods, "add_DocumentTitleChanged", 46)>(table);
    table[slot(methods, "get_DocumentTitle", 48)] = to_slot(&get_document_title);
    table[slot(methods, "OpenDevToolsWindow", 51)] = to_slot(&open_dev_tools);
    fill_event_pair<WebView, slot(methods, "add_ContainsFullScreenElementChanged", 52)>(table);
    fill_event_pair<WebView, slot(methods, "add_WebResourceRequested", 55)>(table);
    table[slot(methods, "AddWebResourceRequestedFilter", 57)] = to_slot(&add_filter);
    table[slot(methods, "RemoveWebResourceRequestedFilter", 58)] = to_slot(&remove_filter);
    fill_event_pair<WebView, slot(methods, "add_WindowCloseRequested", 59)>(table);
    // COM interfaces that extend one another append their methods, so one table serves the base
    // interface and the later ones. The base ends at slot 60, the remove half of
    // WindowCloseRequested; 75 and 117 belong to ICoreWebView2_4 and ICoreWebView2_18.
    fill_event_pair<WebView, slot(methods, "add_DownloadStarting", 75)>(table);
    fill_event_pair<WebView, slot(methods, "add_LaunchingExternalUriScheme", 117)>(table);
  }

  void on_final_release() {
    log_event("webview_released", view_fields(view_));
    // Gives back the reference that get_settings kept. The pointer is still null if the program
    // never asked for the settings.
    if (settings_) release(settings_);
  }

 private:
  // Keeps a null argument apart from an empty string in the log: null becomes JSON null, L""
  // becomes "".
  static Json text_field(LPCWSTR text) { return text ? Json(to_utf8(text)) : Json(nullptr); }

  static HRESULT STDMETHODCALLTYPE get_settings(void* face, void** out) {
    if (!out) return E_POINTER;
    WebView& self = of(face);
    // Made on the first request and reused, so later calls return the same object. The reference
    // from make_settings stays with settings_; the add_ref below pays for the one the caller will
    // release.
    if (!self.settings_) self.settings_ = make_settings(self.view_);
    add_ref(self.settings_);
    *out = self.settings_;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_source(void* face, LPWSTR* out) { return hand_out(view_of(face).source, out); }
  static HRESULT STDMETHODCALLTYPE navigate_to(void* face, LPCWSTR uri) {
    View& view = view_of(face);
    // A false result from record_call ends the call with closed_view_result. It comes before the
    // null check, so a null address is passed to the log as well, and on a closed view the closed
    // result wins over E_INVALIDARG.
    if (!record_call(view, "Navigate", {{"uri", text_field(uri)}})) return closed_view_result;
    if (!uri) return E_INVALIDARG;
    navigate(view, uri);
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE navigate_to_string(void* face, LPCWSTR html) {
    View& view = view_of(face);
    // Only the length is recorded, in UTF-16 units and without the terminator. Null and empty text
    // both give 0; the return value tells them apart.
    if (!record_call(view, "NavigateToString", {{"length", html ? std::wcslen(html) : 0}})) return closed_view_result;
    if (!html) return E_INVALIDARG;
    navigate_to_text(view);
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE add_script_slot(void* face, LPCWSTR script, void* handler) {
    View& view = view_of(face);
    // Unlike its neighbours, this method calls record_call only for a closed view. For an open one
    // the script goes to add_script, together with the handler wrapped in Held for use after this
    // call has returned.
    if (view.closed) {
      record_call(view, "AddScriptToExecuteOnDocumentCreated");
      return closed_view_result;
    }
    if (!script) return E_INVALIDARG;
    check_set_up_in_time(view, "AddScriptToExecuteOnDocumentCreated");
    add_script(view, script, Held(handler));
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE remove_script(void* face, LPCWSTR id) {
    // Only records the request: no script is taken out of the view, and on an open view any id,
    // even null, gets S_OK.
    return record_call(view_of(face), "RemoveScriptToExecuteOnDocumentCreated", {{"id", text_field(id)}})
               ? S_OK
               : closed_view_result;
  }
  static HRESULT STDMETHODCALLTYPE execute_script(void* face, LPCWSTR script, void* handler) {
    View& view = view_of(face);
    if (!record_call(view, "ExecuteScript", {{"length", script ? std::wcslen(script) : 0}})) return closed_view_result;
    if (!script) return E_INVALIDARG;
    // S_OK is returned before the result exists. The handler runs from a later callback, and the
    // Held copies in both closures carry it there. Without a handler nothing is scheduled.
    if (handler) {
      // The fake's page evaluates nothing: every script's value is undefined, which arrives as null.
      // A busy page runs it only once it answers again.
      later(10, [&view, handler = Held(handler)] {
        when_page_answers(view, [handler] { invoke_handler(handler.get(), S_OK, L"null"); });
      });
    }
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE post_json(void* face, LPCWSTR json) {
    View& view = view_of(face);
    // Null is turned away before post_answer is reached, so this method records nothing for it;
    // post_string records first and checks afterwards.
    if (!json) return E_INVALIDARG;
    return post_answer(view, json);
  }
  static HRESULT STDMETHODCALLTYPE post_string(void* face, LPCWSTR text) {
    View& view = view_of(face);
    // Text messages are recorded but go no further; only post_json hands its message on, through
    // post_answer.
    if (!record_call(view, "PostWebMessageAsString", {{"text", text_field(text)}})) return closed_view_result;
    return text ? S_OK : E_INVALIDARG;
  }
  // Fills both the CanGoBack and the CanGoForward slot. The answer is FALSE however many
  // navigations came before.
  static HRESULT STDMETHODCALLTYPE cannot_go(void*, BOOL* out) {
    if (!out) return E_POINTER;
    *out = FALSE;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_document_title(void* face, LPWSTR* out) {
    return hand_out(view_of(face).title, out);
  }
  static HRESULT STDMETHODCALLTYPE open_dev_tools(void* face) {
    return record_call(view_of(face), "OpenDevToolsWindow") ? S_OK : closed_view_result;
  }
  static HRESULT STDMETHODCALLTYPE add_filter(void* face, LPCWSTR uri, int context) {
    View& view = view_of(face);
    if (!record_call(view, "AddWebResourceRequestedFilter", {{"uri", text_field(uri)}, {"context", context}}))
      return closed_view_result;
    check_set_up_in_time(view, "AddWebResourceRequestedFilter");
    // A null filter matches nothing.
    if (uri) view.filters.push_back(ResourceFilter{uri, context});
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE remove_filter(void* face, LPCWSTR uri, int context) {
    View& view = view_of(face);
    if (!record_call(view, "RemoveWebResourceRequestedFilter", {{"uri", text_field(uri)}, {"context", context}}))
      return closed_view_result;
    // Removes the first entry whose text and context both match exactly. add_filter does not merge
    // duplicates, so a filter added twice needs two removals, and a third gets E_INVALIDARG.
    // Returning straight after erase matters, because the loop's iterator is no longer valid then.
    // A null uri matches no entry and ends in E_INVALIDARG too.
    for (auto filter = view.filters.begin(); filter != view.filters.end(); ++filter) {
      if (uri && filter->uri == uri && filter->context == context) {
        view.filters.erase(filter);
        return S_OK;
      }
    }
    return E_INVALIDARG;
  }

  View& view_;
  void* settings_ = nullptr;  // one reference once asked for
};

}  // namespace

void* make_webview(View& view) { return (new WebView(view))->pointer(); }

View* view_of_webview(void* webview) {
  // made_here has to come first, since view_of treats the pointer as a WebView of this fake. Null
  // and foreign pointers give null.
  return webview && WebView::made_here(webview) ? &WebView::view_of(webview) : nullptr;
}

}  // namespace fake
