#pragma once

// The runtime's environment (one browser process per user data folder) and the completion handler that
// delivers it.

#include "win32/webview2/types.hpp"

namespace shell::win32::webview2 {

// COM objects end through Release, never through delete, so a virtual destructor would only disturb the
// vtable layout the runtime expects.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
  static constexpr GUID iid = make_guid("4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D");
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Environment* result) = 0;

 protected:
  ~ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler() = default;
};

struct ICoreWebView2Environment : IUnknown {
  static constexpr GUID iid = make_guid("B96D755E-0319-4E92-A296-23436F46A1FC");
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase,
                                                              LPCWSTR headers,
                                                              ICoreWebView2WebResourceResponse** response) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
      ICoreWebView2NewBrowserVersionAvailableEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken token) = 0;

 protected:
  ~ICoreWebView2Environment() = default;
};

#pragma GCC diagnostic pop

}  // namespace shell::win32::webview2
