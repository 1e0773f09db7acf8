#pragma once

// What the page or its processes tell the program besides navigation: a new title, window.close(), and
// a failed process.

#include "win32/webview2/types.hpp"

namespace shell::win32::webview2 {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // see environment.hpp

// `args` carries nothing documented; the new title is read from the sender.
struct ICoreWebView2DocumentTitleChangedEventHandler : IUnknown {
  static constexpr GUID iid = make_guid("F5F2B923-953E-4042-9F95-F3A118E1AFD4");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;

 protected:
  ~ICoreWebView2DocumentTitleChangedEventHandler() = default;
};

struct ICoreWebView2WindowCloseRequestedEventHandler : IUnknown {
  static constexpr GUID iid = make_guid("5C19E9E0-092F-486B-AFFA-CA8231913039");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, IUnknown* args) = 0;

 protected:
  ~ICoreWebView2WindowCloseRequestedEventHandler() = default;
};

struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
  static constexpr GUID iid = make_guid("79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) = 0;

 protected:
  ~ICoreWebView2ProcessFailedEventHandler() = default;
};

struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  static constexpr GUID iid = make_guid("8155A9A4-1474-4A86-8CAE-151B0FA6B8CA");
  virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* value) = 0;

 protected:
  ~ICoreWebView2ProcessFailedEventArgs() = default;
};

#pragma GCC diagnostic pop

}  // namespace shell::win32::webview2
