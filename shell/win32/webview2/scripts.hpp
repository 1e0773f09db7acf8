#pragma once

// Completion handlers of the two ways the program runs script in the page.

#include "win32/webview2/types.hpp"

namespace shell::win32::webview2 {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // see environment.hpp

// `result` is the id that removes the script again.
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
  static constexpr GUID iid = make_guid("B99369F3-9B11-47B5-BC6F-8E7895FCEA17");
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR result) = 0;

 protected:
  ~ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler() = default;
};

// `result` is the script's value as JSON text.
struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
  static constexpr GUID iid = make_guid("49511172-CC67-4BCA-9923-137112F4C4CC");
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR result) = 0;

 protected:
  ~ICoreWebView2ExecuteScriptCompletedHandler() = default;
};

#pragma GCC diagnostic pop

}  // namespace shell::win32::webview2
