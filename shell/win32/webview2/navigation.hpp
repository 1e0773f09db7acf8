/*
 * Declares the events around loading a page: one before a navigation begins, where it can still be
 * cancelled, one after it ends, and one when the page wants another window. Each is a pair, a
 * handler the program implements and an arguments object the runtime implements. The navigation id
 * links a start to its completion, since several navigations can overlap.
 */
#pragma once

// Navigation of the top-level page, and the page asking for a new window.

#include "win32/webview2/types.hpp"

namespace shell::win32::webview2 {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // see environment.hpp

struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
  static constexpr GUID iid = make_guid("9ADBE429-F36D-432B-9DDC-F8881FBD76E3");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;

 protected:
  ~ICoreWebView2NavigationStartingEventHandler() = default;
};

struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
  static constexpr GUID iid = make_guid("5B495469-E119-438A-9B18-7604F25F2E49");
  // Allocated for the caller, who releases it with CoTaskMemFree.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  // A server redirect raises the starting event again under the same navigation id, so a check on
  // the address has to run on each event and not just the first.
  virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* isRedirected) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** requestHeaders) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
  // Has to be set before Invoke returns, because these arguments offer no deferral.
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;

 protected:
  ~ICoreWebView2NavigationStartingEventArgs() = default;
};

struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
  static constexpr GUID iid = make_guid("D33A35BF-1C49-4F98-93AB-006E0533FE1C");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) = 0;

 protected:
  ~ICoreWebView2NavigationCompletedEventHandler() = default;
};

struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
  static constexpr GUID iid = make_guid("30D68B7D-20D9-4752-A9CA-EC8448FBB5C1");
  // False also when an error page was shown in place of the requested one, so completion alone
  // does not mean the page loaded.
  virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* isSuccess) = 0;
  // Read it only when get_IsSuccess gives false; it explains the failure.
  virtual HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* webErrorStatus) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;

 protected:
  ~ICoreWebView2NavigationCompletedEventArgs() = default;
};

struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
  static constexpr GUID iid = make_guid("D4C185FE-C81C-4989-97AF-2D3FA7AB5651");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) = 0;

 protected:
  ~ICoreWebView2NewWindowRequestedEventHandler() = default;
};

// The setter of NewWindow comes before its getter here, unlike elsewhere.
struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
  static constexpr GUID iid = make_guid("34ACB11C-FC37-4418-9132-F9C21D1EAFB9");
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  // Offers a web view of the program's own as the new window. It should not have been navigated
  // beforehand, as the runtime loads the requested address into it.
  virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* newWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** newWindow) = 0;
  // If this stays false and no window is supplied, the runtime opens a popup of its own. Setting
  // it to true without a window suppresses that popup.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  // Needed when the new web view is created asynchronously: the controller arrives in a later
  // callback, so take the deferral first, then set the window and complete it.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** value) = 0;

 protected:
  ~ICoreWebView2NewWindowRequestedEventArgs() = default;
};

#pragma GCC diagnostic pop

}  // namespace shell::win32::webview2
