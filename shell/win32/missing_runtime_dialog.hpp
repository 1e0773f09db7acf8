#pragma once

namespace shell::win32 {

// Tells the person that the WebView2 runtime is missing and where to get it, in a task dialog without an
// owner window. The link opens with the system's default handler; returns when the dialog is dismissed.
void show_missing_runtime_dialog();

}  // namespace shell::win32
