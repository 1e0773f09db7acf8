// The record the tests read: one JSON object per line, appended to the file named by
// LUMETRA_FAKE_RUNTIME_LOG. Without that variable nothing is written.
#pragma once

#include <windows.h>

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <string_view>

namespace fake {

using Json = nlohmann::ordered_json;

// Appends {"ms": ..., "event": name, ...fields, "visible_parents": [...]}. "ms" counts from the creation
// of the process; "visible_parents" lists the views whose parent window is visible at that moment, so
// that every event tells which windows a person would see.
void log_event(std::string_view name, Json fields = Json::object());

// IsWindowVisible, the client size, the window rectangle and the work area of its monitor.
Json window_state(HWND window);

// "0x80004001": HRESULTs as they are looked up.
std::string hresult_text(HRESULT result);

// Writes bytes to a file beside the log and returns that file's name (empty without a log).
std::string write_side_file(std::string_view name, std::span<const std::byte> bytes);

}  // namespace fake
