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
void* make_settings(View& view);

void* make_web_message_args(std::wstring source, std::wstring json);
void* make_navigation_starting_args(std::wstring uri, std::uint64_t navigation_id, std::shared_ptr<bool> cancelled);
void* make_navigation_completed_args(bool success, int web_error_status, std::uint64_t navigation_id);
void* make_process_failed_args(int kind);
void* make_new_window_requested_args(std::wstring uri, std::shared_ptr<bool> handled);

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
