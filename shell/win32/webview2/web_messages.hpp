/*
 * Carries messages from the page to the program. A handler added with add_WebMessageReceived gets
 * an arguments object for each message and reads the sender's address and the content from it,
 * provided IsWebMessageEnabled is on in the settings.
 */
#pragma once

// Messages the top-level page posts to the program through window.chrome.webview.postMessage.

#include "win32/webview2/types.hpp"

namespace shell::win32::webview2 {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // see environment.hpp

struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
  static constexpr GUID iid = make_guid("57213F19-00E6-49FA-8E07-898EA01ECBD2");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;

 protected:
  ~ICoreWebView2WebMessageReceivedEventHandler() = default;
};

struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
  static constexpr GUID iid = make_guid("0F99A40C-E962-4207-9E92-E3D542EFF849");
  // Address of the document that posted the message; check it before acting on the content, since
  // the page may have navigated elsewhere.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) = 0;
  // Succeeds only if the page posted a string. For the message hi it gives hi, where
  // get_WebMessageAsJson gives "hi" with the quotes; an object makes it fail.
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) = 0;

 protected:
  ~ICoreWebView2WebMessageReceivedEventArgs() = default;
};

#pragma GCC diagnostic pop

}  // namespace shell::win32::webview2
