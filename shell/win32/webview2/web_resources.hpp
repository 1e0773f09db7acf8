/*
 * Lets the program answer the page's requests itself. A handler receives the arguments object,
 * reads the request from it and may store a response with put_Response; without one, the request
 * goes on as usual. The event is raised only for requests that match a filter added on
 * ICoreWebView2, so registering the handler alone has no effect. An answer that is not ready
 * inside Invoke needs a deferral, and the order is then GetDeferral, put_Response, Complete.
 */
#pragma once

// Intercepting the page's requests and answering them: the event, the request and response objects,
// their headers, and the deferral that lets an answer come later.

#include "win32/webview2/types.hpp"

namespace shell::win32::webview2 {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // see environment.hpp

struct ICoreWebView2WebResourceRequestedEventHandler : IUnknown {
  static constexpr GUID iid = make_guid("AB00B74C-15F1-4646-80E8-E76341D25D71");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) = 0;

 protected:
  ~ICoreWebView2WebResourceRequestedEventHandler() = default;
};

struct ICoreWebView2WebResourceRequestedEventArgs : IUnknown {
  static constexpr GUID iid = make_guid("453E667F-12C7-49D4-BE6D-DDBE7956F57A");
  // The caller owns the reference it gets and must release it, as with the other interface
  // pointers returned through out parameters here.
  virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) = 0;
  // The response object is created by the environment and not by the program. After a deferral was
  // taken, this has to happen before Complete, which ends the chance to answer.
  virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
  // Call it before Invoke returns; once Invoke has returned without a deferral, the runtime treats
  // the request as decided.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
  // Tells what the resource is for, in the same numbering that AddWebResourceRequestedFilter
  // takes.
  virtual HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) = 0;

 protected:
  ~ICoreWebView2WebResourceRequestedEventArgs() = default;
};

struct ICoreWebView2WebResourceRequest : IUnknown {
  static constexpr GUID iid = make_guid("97055CD4-512C-4264-8B5F-E3F446CEA6A5");
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) = 0;
  // A stream has a read position, so code that reads the body moves it for whoever reads next.
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0;

 protected:
  ~ICoreWebView2WebResourceRequest() = default;
};

struct ICoreWebView2WebResourceResponse : IUnknown {
  static constexpr GUID iid = make_guid("AAFCC94F-FA27-48FD-97DF-830EF75AAEC9");
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
  // The runtime reads the stream after the handler has answered, so the stream needs its own data
  // and must not point into a buffer that dies with Invoke.
  virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
  // There is no put_ counterpart; headers are changed through the object returned here.
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_StatusCode(int* statusCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_StatusCode(int statusCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reasonPhrase) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reasonPhrase) = 0;

 protected:
  ~ICoreWebView2WebResourceResponse() = default;
};

// Shares several method names with the response headers, but in a different order: GetHeader is
// slot 3 here and slot 5 there. Neither pointer can be cast to the other.
struct ICoreWebView2HttpRequestHeaders : IUnknown {
  static constexpr GUID iid = make_guid("E86CAC0E-5523-465C-B536-8FB9FC8C8C60");
  virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR name, LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) = 0;

 protected:
  ~ICoreWebView2HttpRequestHeaders() = default;
};

struct ICoreWebView2HttpResponseHeaders : IUnknown {
  static constexpr GUID iid = make_guid("03C5FF5A-9B45-4A88-881C-89A9F328619C");
  // Adds a line even if the name is already present, which is what a repeated header such as
  // Set-Cookie needs.
  virtual HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** value) = 0;

 protected:
  ~ICoreWebView2HttpResponseHeaders() = default;
};

struct ICoreWebView2Deferral : IUnknown {
  static constexpr GUID iid = make_guid("C10E7F7B-B585-46F0-A623-8BEFBF3E4EE0");
  // Call it once for each deferral on every path, errors included; otherwise the page's request
  // stays pending.
  virtual HRESULT STDMETHODCALLTYPE Complete() = 0;

 protected:
  ~ICoreWebView2Deferral() = default;
};

#pragma GCC diagnostic pop

}  // namespace shell::win32::webview2
