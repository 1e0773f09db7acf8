/*
 * Declares the extra details of a new-window request. The two later argument interfaces extend the
 * one in navigation.hpp and are obtained by querying the object the event delivers, while the
 * features object comes from its get_WindowFeatures.
 */
#pragma once

// What a page's request for a new window says beyond its address: the window's name, the features it
// asked for (size, position) and the frame that asked.

#include "win32/webview2/navigation.hpp"
#include "win32/webview2/types.hpp"

namespace shell::win32::webview2 {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // see environment.hpp

// The base ends at slot 10, so get_Name is slot 11 and the frame getter of the next interface slot
// 12. A runtime without this interface makes ComPtr::query return an empty pointer, so test it
// before use.
struct ICoreWebView2NewWindowRequestedEventArgs2 : ICoreWebView2NewWindowRequestedEventArgs {
  static constexpr GUID iid = make_guid("BBC7BAED-74C6-4C92-B63A-7F5AEAE03DE3");
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) = 0;

 protected:
  ~ICoreWebView2NewWindowRequestedEventArgs2() = default;
};

struct ICoreWebView2NewWindowRequestedEventArgs3 : ICoreWebView2NewWindowRequestedEventArgs2 {
  static constexpr GUID iid = make_guid("842BED3C-6AD6-4DD9-B938-28C96667AD66");
  virtual HRESULT STDMETHODCALLTYPE get_OriginalSourceFrameInfo(ICoreWebView2FrameInfo** value) = 0;

 protected:
  ~ICoreWebView2NewWindowRequestedEventArgs3() = default;
};

// Height comes before Width here.
struct ICoreWebView2WindowFeatures : IUnknown {
  static constexpr GUID iid = make_guid("5EAF559F-B46E-4397-8860-E422F287FF1E");
  // Ask this before reading Left and Top, and get_HasSize before Height and Width; otherwise the
  // numbers do not come from the page.
  virtual HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Left(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Top(UINT32* value) = 0;
  // Slot 7, with Width at 8. Both have the same signature, so swapping them would compile and
  // quietly exchange the two sizes.
  virtual HRESULT STDMETHODCALLTYPE get_Height(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Width(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayMenuBar(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayStatus(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayToolbar(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDisplayScrollBars(BOOL* value) = 0;

 protected:
  ~ICoreWebView2WindowFeatures() = default;
};

struct ICoreWebView2FrameInfo : IUnknown {
  static constexpr GUID iid = make_guid("DA86B8A1-BDF3-4F11-9955-528CEFA59727");
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) = 0;
  // The address of the frame's document, which may differ from that of the top-level page when an
  // embedded frame asked.
  virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) = 0;

 protected:
  ~ICoreWebView2FrameInfo() = default;
};

#pragma GCC diagnostic pop

}  // namespace shell::win32::webview2
