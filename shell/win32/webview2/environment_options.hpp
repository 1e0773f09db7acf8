#pragma once

// The options object the program hands to environment creation, and the custom scheme registrations it
// carries. Both are implemented by the program and read by the runtime; strings they return must be
// CoTaskMemAlloc copies, which the runtime frees.

#include "win32/webview2/types.hpp"

namespace shell::win32::webview2 {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // see environment.hpp

struct ICoreWebView2EnvironmentOptions : IUnknown {
  static constexpr GUID iid = make_guid("2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5");
  virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;

 protected:
  ~ICoreWebView2EnvironmentOptions() = default;
};

// Not derived from the first options interface: the runtime reaches it by QueryInterface on the same object.
struct ICoreWebView2EnvironmentOptions2 : IUnknown {
  static constexpr GUID iid = make_guid("FF85C98A-1BA7-4A6B-90C8-2B752C89E9E2");
  virtual HRESULT STDMETHODCALLTYPE get_ExclusiveUserDataFolderAccess(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ExclusiveUserDataFolderAccess(BOOL value) = 0;

 protected:
  ~ICoreWebView2EnvironmentOptions2() = default;
};

struct ICoreWebView2EnvironmentOptions4 : IUnknown {
  static constexpr GUID iid = make_guid("AC52D13F-0D38-475A-9DCA-876580D6793E");
  // The array and every pointer in it are handed over: a CoTaskMemAlloc array of AddRef'ed registrations.
  virtual HRESULT STDMETHODCALLTYPE
  GetCustomSchemeRegistrations(UINT32* count, ICoreWebView2CustomSchemeRegistration*** schemeRegistrations) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  SetCustomSchemeRegistrations(UINT32 count, ICoreWebView2CustomSchemeRegistration** schemeRegistrations) = 0;

 protected:
  ~ICoreWebView2EnvironmentOptions4() = default;
};

struct ICoreWebView2CustomSchemeRegistration : IUnknown {
  static constexpr GUID iid = make_guid("D60AC92C-37A6-4B26-A39E-95CFE59047BB");
  virtual HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* schemeName) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* treatAsSecure) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* allowedOriginsCount, LPWSTR** allowedOrigins) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 allowedOriginsCount, LPCWSTR* allowedOrigins) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* hasAuthorityComponent) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL hasAuthorityComponent) = 0;

 protected:
  ~ICoreWebView2CustomSchemeRegistration() = default;
};

#pragma GCC diagnostic pop

}  // namespace shell::win32::webview2
