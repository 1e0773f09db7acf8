/*
 * Declares by hand the COM interfaces through which the program sizes, shows, focuses and closes a
 * web view. There is no code to run here: a call goes through the vtable by position, so the order
 * and signatures of the functions are the contract with the runtime. Control enters through
 * CreateCoreWebView2Controller of the environment, which takes the completion handler; its Invoke
 * receives the controller, and get_CoreWebView2 leads on from there to the page. The numbered
 * interfaces each extend the one before and are reached with ComPtr::query, which asks by iid.
 */
#pragma once

// The controller: the WebView's child window inside the program's window (size, visibility, focus,
// shutdown), and the completion handler that delivers it.

#include "win32/webview2/types.hpp"

namespace shell::win32::webview2 {

// Only a pointer to it appears in a slot below, so the name is enough. Making such a handler with
// Callback would need the full definition, since Callback derives from it and reads the type of
// its Invoke.
struct ICoreWebView2RasterizationScaleChangedEventHandler;
// The fixed underlying type makes the enum complete without its values, so put_BoundsMode can take
// it by value.
enum COREWEBVIEW2_BOUNDS_MODE : std::int32_t;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // see environment.hpp

struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
  static constexpr GUID iid = make_guid("6C4819F3-C9B7-4260-8127-C9F5BDE7F68C");
  // Look at errorCode before touching result. The pointer is lent for the call: to keep the
  // controller, take a reference with ComPtr::retain, because adopt would later release one that
  // was never taken.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Controller* result) = 0;

 protected:
  // Protected, so that deleting through an interface pointer does not compile; ComObject::Release
  // deletes as the derived class instead.
  ~ICoreWebView2CreateCoreWebView2ControllerCompletedHandler() = default;
};

// IUnknown fills slots 0 to 2, so get_IsVisible is slot 3 and get_CoreWebView2 slot 25. Inserting,
// dropping or swapping a line shifts the calls after it onto other functions without any compile
// error.
struct ICoreWebView2Controller : IUnknown {
  static constexpr GUID iid = make_guid("4D00C0D1-9434-4EB6-8078-8697A560334F");
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
  // A RECT holds edges, not a size: a view 800 wide placed at left 10 has right 810.
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) = 0;
  // The token written here is what the matching remove function needs, so store it if the handler
  // is ever to be taken off.
  virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* eventHandler,
                                                          EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) = 0;
  // Changes both values in one step, which avoids a layout with the new bounds and the old zoom.
  virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* eventHandler,
                                                           EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* eventHandler,
                                                 EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* eventHandler,
                                                  EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
      ICoreWebView2AcceleratorKeyPressedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) = 0;
  // Meant to be called when the parent window moves, so that the runtime's own popups and
  // accessibility data follow the new position.
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  // Delivers a reference the caller must release; ComPtr::put receives it.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) = 0;

 protected:
  ~ICoreWebView2Controller() = default;
};

// The colour shown where the page has not painted yet.
struct ICoreWebView2Controller2 : ICoreWebView2Controller {
  static constexpr GUID iid = make_guid("C979903E-D4CA-4228-92EB-47EE3FA96EAB");
  virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) = 0;

 protected:
  ~ICoreWebView2Controller2() = default;
};

// Controller4 inherits through this interface, so its eight functions must be declared even if
// none is called: they fill slots 28 to 35 and put get_AllowExternalDrop at 36.
struct ICoreWebView2Controller3 : ICoreWebView2Controller2 {
  static constexpr GUID iid = make_guid("F9614724-5D2B-41DC-AEF7-73D62B51543B");
  virtual HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* scale) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE add_RasterizationScaleChanged(
      ICoreWebView2RasterizationScaleChangedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventRegistrationToken token) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* boundsMode) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE boundsMode) = 0;

 protected:
  ~ICoreWebView2Controller3() = default;
};

// Whether files dragged from outside may be dropped on the page.
struct ICoreWebView2Controller4 : ICoreWebView2Controller3 {
  static constexpr GUID iid = make_guid("97D418D5-A426-4E49-A151-E1A10F327D9E");
  virtual HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) = 0;

 protected:
  ~ICoreWebView2Controller4() = default;
};

#pragma GCC diagnostic pop

}  // namespace shell::win32::webview2
