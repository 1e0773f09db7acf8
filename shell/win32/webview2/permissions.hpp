/*
 * Lets the program answer a page's permission request over COM. A handler registered through
 * add_PermissionRequested on ICoreWebView2 receives the arguments object, reads from it who asks
 * and for what, and writes the decision back with put_State, either before Invoke returns or later
 * under a deferral. The later argument versions extend the first one and are reached from it by
 * QueryInterface with their `iid`. The declaration order of the virtual methods is the binary
 * contract with the runtime, so moving, inserting or dropping one makes calls land in a different
 * method.
 */
#pragma once

// A page asks for a permission (notifications, camera, location, ...); the program may answer it or leave
// it to the runtime's own prompt.

#include "win32/webview2/types.hpp"

namespace shell::win32::webview2 {

// A newer runtime may send a number above 12, so a switch over this type needs a branch for values
// not listed here.
enum COREWEBVIEW2_PERMISSION_KIND : std::int32_t {
  COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION = 0,
  COREWEBVIEW2_PERMISSION_KIND_MICROPHONE = 1,
  COREWEBVIEW2_PERMISSION_KIND_CAMERA = 2,
  COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION = 3,
  COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS = 4,
  COREWEBVIEW2_PERMISSION_KIND_OTHER_SENSORS = 5,
  COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ = 6,
  COREWEBVIEW2_PERMISSION_KIND_MULTIPLE_AUTOMATIC_DOWNLOADS = 7,
  COREWEBVIEW2_PERMISSION_KIND_FILE_READ_WRITE = 8,
  COREWEBVIEW2_PERMISSION_KIND_AUTOPLAY = 9,
  COREWEBVIEW2_PERMISSION_KIND_LOCAL_FONTS = 10,
  COREWEBVIEW2_PERMISSION_KIND_MIDI_SYSTEM_EXCLUSIVE_MESSAGES = 11,
  COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT = 12,
};

// DEFAULT is what the request carries when no handler decides, and it hands the decision back to
// the runtime.
enum COREWEBVIEW2_PERMISSION_STATE : std::int32_t {
  COREWEBVIEW2_PERMISSION_STATE_DEFAULT = 0,
  COREWEBVIEW2_PERMISSION_STATE_ALLOW = 1,
  COREWEBVIEW2_PERMISSION_STATE_DENY = 2,
};

// Named here because the handler takes a pointer to it before its definition, and types.hpp does
// not declare it.
struct ICoreWebView2PermissionRequestedEventArgs;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // see environment.hpp

struct ICoreWebView2PermissionRequestedEventHandler : IUnknown {
  static constexpr GUID iid = make_guid("15E1C6A3-C72A-4DF3-91D7-D097FBEC6BFD");
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2PermissionRequestedEventArgs* args) = 0;

 protected:
  ~ICoreWebView2PermissionRequestedEventHandler() = default;
};

// `get_Uri` is the address of the frame that asks, which may be a frame of another origin than the page's.
struct ICoreWebView2PermissionRequestedEventArgs : IUnknown {
  static constexpr GUID iid = make_guid("973AE2EF-FF18-4894-8FB2-3C758F046810");
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* permissionKind) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* state) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) = 0;
  // Must be taken inside Invoke if the answer comes later; the request then stays open until
  // Complete is called on the deferral.
  virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;

 protected:
  ~ICoreWebView2PermissionRequestedEventArgs() = default;
};

struct ICoreWebView2PermissionRequestedEventArgs2 : ICoreWebView2PermissionRequestedEventArgs {
  static constexpr GUID iid = make_guid("74D7127F-9DE6-4200-8734-42D6FB4FF741");
  virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) = 0;
  // TRUE set by a frame's own handler keeps the request from also reaching the handlers on
  // ICoreWebView2.
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) = 0;

 protected:
  ~ICoreWebView2PermissionRequestedEventArgs2() = default;
};

struct ICoreWebView2PermissionRequestedEventArgs3 : ICoreWebView2PermissionRequestedEventArgs2 {
  static constexpr GUID iid = make_guid("E61670BC-3DCE-4177-86D2-C629AE3CB6AC");
  virtual HRESULT STDMETHODCALLTYPE get_SavesInProfile(BOOL* value) = 0;
  // FALSE keeps the answer out of the profile, so the next request of the same kind raises the
  // event again.
  virtual HRESULT STDMETHODCALLTYPE put_SavesInProfile(BOOL value) = 0;

 protected:
  ~ICoreWebView2PermissionRequestedEventArgs3() = default;
};

#pragma GCC diagnostic pop

}  // namespace shell::win32::webview2
