// The fake's objects as the rest of the fake makes them. Each function returns an interface pointer with
// one reference, which the caller passes on or releases.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "com_object.hpp"
#include "view.hpp"

namespace fake {

void* make_environment();
// The browser process behind an environment (by its index, counted from 0) has exited: the environment
// makes no more controllers.
void end_browser_process(int environment);
void* make_controller(View& view);
void* make_webview(View& view);
// The view of an ICoreWebView2 the fake made, or null for anything else.
View* view_of_webview(void* webview);
void* make_settings(View& view);

void* make_web_message_args(std::wstring source, std::wstring json);
void* make_navigation_starting_args(std::wstring uri, std::uint64_t navigation_id, bool user_initiated,
                                    bool redirected, std::shared_ptr<bool> cancelled);
void* make_navigation_completed_args(bool success, int web_error_status, std::uint64_t navigation_id);
void* make_process_failed_args(int kind);

// What a page asks of a new window, and what the program made of it.
struct WindowSize {
  UINT32 width = 0;
  UINT32 height = 0;
};
struct WindowRequest {
  std::wstring uri;
  bool user_initiated = false;
  std::optional<WindowSize> size;  // the window features, when the page gave any
  std::wstring name;
  int opener_environment = 0;  // the environment of the view whose page asked
  int opener = -1;             // that view's index
};
struct WindowRequestOutcome {
  bool handled = false;
  bool deferred = false;
  Held new_window;  // the ICoreWebView2 the program put as the new window
};
// `settled` gets the outcome once new_window_handlers_returned is called and no deferral was taken, or else
// when the deferral completes.
void* make_new_window_requested_args(WindowRequest request, std::function<void(const WindowRequestOutcome&)> settled);
void new_window_handlers_returned(void* args);

// A permission request of a frame at `uri`; `answered` gets the state and the profile choice the handlers
// left on it.
struct PermissionOutcome {
  int state = 0;  // COREWEBVIEW2_PERMISSION_STATE
  std::optional<bool> saves_in_profile;
};
void* make_permission_requested_args(std::wstring uri, int kind, std::shared_ptr<PermissionOutcome> outcome);
// A download of `uri` that the runtime saves as `result_path`, and the DownloadStarting arguments carrying
// it. change_download gives it its next state (COREWEBVIEW2_DOWNLOAD_STATE, and the interrupt reason) and
// tells the handlers the program registered on it; returns how many there were.
void* make_download_operation(std::wstring uri, std::wstring result_path);
void* make_download_starting_args(void* operation);
std::size_t change_download(void* operation, int state, int interrupt_reason);

void* make_launching_external_uri_scheme_args(std::wstring uri, std::wstring initiating_origin, bool user_initiated,
                                              std::shared_ptr<bool> cancelled);

void* make_response(Held content, int status, std::optional<std::wstring> reason, std::optional<std::wstring> headers);

struct ResponseData {
  int status = 0;
  std::optional<std::wstring> reason;
  std::wstring headers;
  std::vector<std::byte> body;
  HRESULT read_result = S_OK;
};
// The response as the program made it, its content read to the end. Empty for an object not made by
// the fake's environment.
std::optional<ResponseData> read_response(void* response);

// `done` gets the response put on the arguments (or nothing) once the request is settled: when
// handlers_returned is called and no deferral was taken, or else when the deferral completes.
void* make_resource_requested_args(std::wstring uri, int context, std::function<void(Held response)> done);
void handlers_returned(void* args);

}  // namespace fake
