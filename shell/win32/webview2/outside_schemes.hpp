#pragma once

// A page leads to an address of a scheme the runtime does not show itself (mailto:, another program's): the
// runtime would ask the person with a dialog of its own and hand it to the system unless the program cancels.

#include "win32/webview2/types.hpp"

namespace shell::win32::webview2 {

struct ICoreWebView2LaunchingExternalUriSchemeEventArgs;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // see environment.hpp

struct ICoreWebView2LaunchingExternalUriSchemeEventHandler : IUnknown {
  static constexpr GUID iid = make_guid("74F712E0-8165-43A9-A13F-0CCE597E75DF");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2LaunchingExternalUriSchemeEventArgs* args) = 0;

 protected:
  ~ICoreWebView2LaunchingExternalUriSchemeEventHandler() = default;
};

struct ICoreWebView2LaunchingExternalUriSchemeEventArgs : IUnknown {
  static constexpr GUID iid = make_guid("07D1A6C3-7175-4BA1-9306-E593CA07E46C");
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_InitiatingOrigin(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** value) = 0;

 protected:
  ~ICoreWebView2LaunchingExternalUriSchemeEventArgs() = default;
};

#pragma GCC diagnostic pop

}  // namespace shell::win32::webview2
