// A request the program may serve: the request itself (with empty headers), the event's arguments and
// the deferral that lets the program answer later.
#include "objects.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

// Holds no state and ignores the name asked for: each lookup answers as if the request had no
// headers.
class RequestHeaders : public ComObject<RequestHeaders> {
 public:
  static constexpr std::string_view name = "ICoreWebView2HttpRequestHeaders";
  static constexpr auto& methods = http_request_headers_methods;
  static constexpr std::array ids{iid::http_request_headers};

  template <class Table>
  static void fill(Table& table) {
    table[slot(methods, "GetHeader", 3)] = to_slot(&get_header);
    table[slot(methods, "Contains", 5)] = to_slot(&contains);
  }

 private:
  static HRESULT STDMETHODCALLTYPE get_header(void*, LPCWSTR, LPWSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return win32_error(ERROR_NOT_FOUND);
  }
  static HRESULT STDMETHODCALLTYPE contains(void*, LPCWSTR, BOOL* out) {
    if (!out) return E_POINTER;
    *out = FALSE;
    return S_OK;
  }
};

// Knows only its address; the method is GET for every request.
class Request : public ComObject<Request> {
 public:
  static constexpr std::string_view name = "ICoreWebView2WebResourceRequest";
  static constexpr auto& methods = web_resource_request_methods;
  static constexpr std::array ids{iid::web_resource_request};

  explicit Request(std::wstring uri) : uri_(std::move(uri)) {}

  template <class Table>
  static void fill(Table& table) {
    table[slot(methods, "get_Uri", 3)] = to_slot(&get_uri);
    table[slot(methods, "get_Method", 5)] = to_slot(&get_method);
    table[slot(methods, "get_Headers", 9)] = to_slot(&get_headers);
  }

 private:
  static HRESULT STDMETHODCALLTYPE get_uri(void* face, LPWSTR* out) { return hand_out(of(face).uri_, out); }
  static HRESULT STDMETHODCALLTYPE get_method(void*, LPWSTR* out) { return hand_out(L"GET", out); }
  // Makes a new headers object for each call, and the reference goes to the caller.
  static HRESULT STDMETHODCALLTYPE get_headers(void*, void** out) {
    if (!out) return E_POINTER;
    *out = (new RequestHeaders)->pointer();
    return S_OK;
  }

  std::wstring uri_;
};

// Collects the program's answer to one request and passes it to `done_`. Without a deferral, the
// request is settled when the handlers have returned. With one taken, `complete_deferral` settles
// it, provided the handlers have returned by then.
class RequestedArgs : public ComObject<RequestedArgs> {
 public:
  static constexpr std::string_view name = "ICoreWebView2WebResourceRequestedEventArgs";
  static constexpr auto& methods = web_resource_requested_args_methods;
  static constexpr std::array ids{iid::web_resource_requested_args};

  RequestedArgs(std::wstring uri, int context, std::function<void(Held)> done)
      : uri_(std::move(uri)), context_(context), done_(std::move(done)) {}

  template <class Table>
  static void fill(Table& table) {
    table[slot(methods, "get_Request", 3)] = to_slot(&get_request);
    table[slot(methods, "get_Response", 4)] = to_slot(&get_response);
    table[slot(methods, "put_Response", 5)] = to_slot(&put_response);
    table[slot(methods, "GetDeferral", 6)] = to_slot(&get_deferral);
    table[slot(methods, "get_ResourceContext", 7)] = to_slot(&get_context);
  }

  void handlers_returned() {
    handlers_returned_ = true;
    if (!deferred_) settle();
  }

  HRESULT complete_deferral() {
    // Complete without an open deferral, such as a second call, is logged and refused, and settles
    // nothing.
    if (!deferred_ || deferral_completed_) {
      log_event("deferral_completed_twice", {{"uri", to_utf8(uri_)}});
      return win32_error(ERROR_INVALID_STATE);
    }
    deferral_completed_ = true;
    log_event("deferral_completed", {{"uri", to_utf8(uri_)}});
    if (handlers_returned_) settle();
    return S_OK;
  }

 private:
  // Runs the callback at most once. It is moved out and the field cleared first, because a
  // moved-from std::function is not sure to be empty, and a call that comes back in here must find
  // nothing to run.
  void settle() {
    if (!done_) return;
    auto done = std::move(done_);
    done_ = nullptr;
    // An empty Held tells the callback that the program put no response. A placeholder made by
    // `get_response` does not count as one.
    done(response_set_ ? response_ : Held());
  }

  // Each call makes a separate Request with the same address, so callers cannot compare requests
  // by pointer.
  static HRESULT STDMETHODCALLTYPE get_request(void* face, void** out) {
    if (!out) return E_POINTER;
    *out = (new Request(of(face).uri_))->pointer();
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_response(void* face, void** out) {
    if (!out) return E_POINTER;
    RequestedArgs& self = of(face);
    // Until the program puts one, a placeholder stands in, as in the real runtime.
    if (!self.response_) {
      void* placeholder = make_response(Held(), 200, L"OK", std::wstring());
      // `make_response` returns a reference of its own and Held takes another, so the first is
      // released here; without that the placeholder would leak.
      self.response_ = Held(placeholder);
      release(placeholder);
    }
    // The caller receives its own reference, while the args keep theirs and return the same object
    // next time.
    add_ref(self.response_.get());
    *out = self.response_.get();
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE put_response(void* face, void* response) {
    RequestedArgs& self = of(face);
    // Logged before the null check, so that a refused null shows in the log too.
    log_event("put_response", {{"uri", to_utf8(self.uri_)}, {"null", response == nullptr}});
    if (!response) return E_INVALIDARG;
    self.response_ = Held(response);
    self.response_set_ = true;
    return S_OK;
  }
  // Only declared here: the body needs the full Deferral class, which in turn calls back into this
  // one.
  static HRESULT STDMETHODCALLTYPE get_deferral(void* face, void** out);
  static HRESULT STDMETHODCALLTYPE get_context(void* face, int* out) {
    if (!out) return E_POINTER;
    *out = of(face).context_;
    return S_OK;
  }

  std::wstring uri_;
  int context_;
  std::function<void(Held)> done_;
  // Either the program's response or the placeholder; `response_set_` tells which.
  Held response_;
  bool response_set_ = false;
  bool handlers_returned_ = false;
  bool deferred_ = false;
  bool deferral_completed_ = false;
};

// Holds a reference to the event's arguments, so they outlive the event for as long as the program
// keeps the deferral.
class Deferral : public ComObject<Deferral> {
 public:
  static constexpr std::string_view name = "ICoreWebView2Deferral";
  static constexpr auto& methods = deferral_methods;
  static constexpr std::array ids{iid::deferral};

  explicit Deferral(void* args) : args_(args) {}

  template <class Table>
  static void fill(Table& table) {
    table[slot(methods, "Complete", 3)] = to_slot(&complete);
  }

 private:
  static HRESULT STDMETHODCALLTYPE complete(void* face) {
    return RequestedArgs::of(of(face).args_.get()).complete_deferral();
  }

  Held args_;
};

HRESULT STDMETHODCALLTYPE RequestedArgs::get_deferral(void* face, void** out) {
  if (!out) return E_POINTER;
  RequestedArgs& self = of(face);
  log_event("deferral_taken", {{"uri", to_utf8(self.uri_)}});
  // Set while the handlers still run, so that `handlers_returned` leaves the request open.
  self.deferred_ = true;
  *out = (new Deferral(face))->pointer();
  return S_OK;
}

}  // namespace

void* make_resource_requested_args(std::wstring uri, int context, std::function<void(Held response)> done) {
  return (new RequestedArgs(std::move(uri), context, std::move(done)))->pointer();
}

// To be called after the event's last handler has been called, with a pointer from
// `make_resource_requested_args`; an earlier call could settle the request before a handler has
// put its response.
void handlers_returned(void* args) { RequestedArgs::of(args).handlers_returned(); }

}  // namespace fake
