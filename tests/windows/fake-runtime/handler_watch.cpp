/*
 * Records which of the program's handlers are running on the UI thread and logs a violation for
 * what happens inside one. InHandler pushes and pops the frames, and every detector first checks
 * that the stack is not empty. There are three detectors: a posted probe message shows that a loop
 * is dispatching, a hook on sent messages sees parent windows being destroyed, and replaced
 * imports see the program's own calls. A serial number, shared by all frames under one outermost
 * handler, limits repeated reports. watch_handlers sets the detectors up and has to run on the
 * thread they are to watch.
 */
#include "handler_watch.hpp"

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "keyboard_focus.hpp"
#include "ui_thread.hpp"
#include "view.hpp"

namespace fake {
namespace {

constexpr const wchar_t* probe_class = L"LumetraFakeLoopProbe";
constexpr UINT probe_message = WM_APP + 7;

struct Frame {
  void* handler;
  unsigned long serial;  // of the outermost handler it belongs to
};
std::vector<Frame> frames;
// Goes up only when the stack goes from empty to occupied. The first outermost handler gets 1, so
// the 0 in loop_reported_for means that no loop has been reported yet.
unsigned long outermost_serial = 0;
unsigned long loop_reported_for = 0;
std::set<HWND> destroyed_parents_reported;
std::set<std::pair<unsigned long, std::string>> calls_reported;  // a loop calls again and again: once each
HWND probe_window = nullptr;

// The event a handler was registered for ("WebMessageReceived"), or "completion" for the rest.
std::string handler_name(void* handler) {
  // The handler is found by pointer identity among the registrations of all views. substr(4) drops
  // the "add_" prefix: "add_WebMessageReceived" becomes "WebMessageReceived".
  for (const View* view : all_views())
    for (const auto& [token, registration] : view->handlers)
      if (registration.handler.get() == handler) return std::string(registration.method.substr(4));
  return "completion";
}

// Needs at least one frame, because it reads frames.back(); the callers check that first. A key in
// fields replaces a standard key of the same name.
void log_violation(std::string_view what, Json fields) {
  Json event{{"what", what}, {"depth", frames.size()}, {"handler", handler_name(frames.back().handler)}};
  for (auto& [key, value] : fields.items()) event[key] = std::move(value);
  log_event("violation", std::move(event));
}

// A message posted as the outermost handler began arrives only through a message loop: inside the handler, it
// is a loop of the program's (or of something it called) running there.
LRESULT CALLBACK probe_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != probe_message) return DefWindowProcW(window, message, wparam, lparam);
  const auto serial = static_cast<unsigned long>(wparam);
  // The serial tells a live probe from a stale one. If handler 5 returns without pumping, its
  // message arrives later: with no frame left it is ignored, and inside a loop of handler 6 it is
  // ignored too, since 5 is not 6. Only message 6 reports that loop, and only once.
  if (!frames.empty() && serial == outermost_serial && loop_reported_for != serial) {
    loop_reported_for = serial;
    log_violation("nested message loop", Json::object());
  }
  return 0;
}

void make_probe_window() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = probe_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = probe_class;
  // A class that is already registered will do, so only other errors stop here. probe_window then
  // stays null and InHandler posts no probe.
  if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
  // A message-only window is never shown and gets no broadcasts; it serves purely as a target for
  // the posted probe.
  probe_window = CreateWindowExW(0, probe_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                 nullptr);
}

bool is_view_parent(HWND window) {
  for (const View* view : all_views())
    if (view->parent == window) return true;
  return false;
}

LRESULT CALLBACK sent_message_hook(int code, WPARAM wparam, LPARAM lparam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
  // The hook runs before the window's own procedure, so the parent still exists when its state is
  // read. The insert comes last in the condition, so a handle is marked as reported only when all
  // the other tests hold.
  if (code == HC_ACTION && sent && sent->message == WM_DESTROY && !frames.empty() && is_view_parent(sent->hwnd) &&
      destroyed_parents_reported.insert(sent->hwnd).second)
    log_violation("parent window destroyed", {{"parent", window_state(sent->hwnd)}});
  // Activations are passed on whether or not a handler is running. The low word of wParam holds
  // the activation state; the high word tells whether the window is minimized.
  if (code == HC_ACTION && sent && sent->message == WM_ACTIVATE && LOWORD(sent->wParam) != WA_INACTIVE)
    window_activated(sent->hwnd);
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// ---- The program's own calls of the shell, of dialogs and of message loops, through its import table ----

using Function = void (*)();

struct Hooked {
  const char* module;
  const char* name;
  Function original = nullptr;
};

// Each index has its own specialization and so its own static entry, which is where the hook
// function finds the original to call.
template <std::size_t Index>
Hooked& hooked();

void inside_call(const char* name) {
  // The emplace comes last, so a name is recorded only when it is logged. Three PeekMessageW calls
  // in outermost handler 4 give one line; a call in handler 5 gives another.
  if (on_ui_thread() && !frames.empty() && calls_reported.emplace(outermost_serial, name).second)
    log_violation(name, Json::object());
}

// Makes the entry and a function with the signature of the real one. It logs before forwarding,
// because the real call may block until a dialog closes.
#define FAKE_HOOK(index, module, name, result, parameters, arguments)                  \
  template <>                                                                            \
  Hooked& hooked<index>() {                                                              \
    static Hooked entry{module, #name};                                                  \
    return entry;                                                                        \
  }                                                                                      \
  result WINAPI hooked_##name parameters {                                               \
    inside_call(#name);                                                                  \
    return reinterpret_cast<decltype(&name)>(hooked<index>().original) arguments;       \
  }

FAKE_HOOK(0, "shell32.dll", ShellExecuteW, HINSTANCE,
          (HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show),
          (window, verb, file, parameters, folder, show))
FAKE_HOOK(1, "shell32.dll", ShellExecuteExW, BOOL, (SHELLEXECUTEINFOW * info), (info))
FAKE_HOOK(2, "user32.dll", MessageBoxW, int, (HWND window, LPCWSTR text, LPCWSTR caption, UINT type),
          (window, text, caption, type))
FAKE_HOOK(3, "user32.dll", DialogBoxParamW, INT_PTR,
          (HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM parameter),
          (instance, name, owner, procedure, parameter))
FAKE_HOOK(4, "user32.dll", GetMessageW, BOOL, (LPMSG message, HWND window, UINT first, UINT last),
          (message, window, first, last))
FAKE_HOOK(5, "user32.dll", PeekMessageW, BOOL, (LPMSG message, HWND window, UINT first, UINT last, UINT remove),
          (message, window, first, last, remove))
#undef FAKE_HOOK

// The hooks' addresses, by the module and name they stand in for.
struct Replacement {
  Hooked* entry;
  Function function;
};
// The index in each pair must be the one given to FAKE_HOOK for that function, since the hook
// forwards through the entry with that index.
std::vector<Replacement> replacements() {
  return {{&hooked<0>(), reinterpret_cast<Function>(&hooked_ShellExecuteW)},
          {&hooked<1>(), reinterpret_cast<Function>(&hooked_ShellExecuteExW)},
          {&hooked<2>(), reinterpret_cast<Function>(&hooked_MessageBoxW)},
          {&hooked<3>(), reinterpret_cast<Function>(&hooked_DialogBoxParamW)},
          {&hooked<4>(), reinterpret_cast<Function>(&hooked_GetMessageW)},
          {&hooked<5>(), reinterpret_cast<Function>(&hooked_PeekMessageW)}};
}

// Puts the hooks into the program's import address table.
void hook_imports() {
  Json hooked_names = Json::array();
  for (const Replacement& replacement : replacements()) {
    void* original = replace_program_import(replacement.entry->module, replacement.entry->name,
                                            reinterpret_cast<void*>(replacement.function));
    // A function the program does not import is left out of the logged list. Its original stays
    // null, which does no harm as its hook is never put in the table.
    if (!original) continue;
    replacement.entry->original = reinterpret_cast<Function>(original);
    hooked_names.push_back(replacement.entry->name);
  }
  log_event("handler_watch", {{"hooked_imports", std::move(hooked_names)}});
}

}  // namespace

InHandler::InHandler(void* handler) {
  if (!on_ui_thread()) return;
  if (frames.empty()) {
    ++outermost_serial;
    // Posted, not sent, so that it waits in the queue until some loop fetches it. A handler called
    // inside another posts no probe of its own and takes over the outer serial.
    if (probe_window) PostMessageW(probe_window, probe_message, outermost_serial, 0);
  }
  frames.push_back(Frame{handler, outermost_serial});
}

InHandler::~InHandler() {
  // The same thread test as in the constructor keeps pushes and pops paired, so a guard has to end
  // on the thread that made it.
  if (on_ui_thread() && !frames.empty()) frames.pop_back();
}

int handler_depth() { return static_cast<int>(frames.size()); }

void report_if_in_handler(std::string_view what, Json fields) {
  if (on_ui_thread() && !frames.empty()) log_violation(what, std::move(fields));
}

void watch_handlers() {
  static bool watching = false;
  // A second run would find the hooks already in the import table and store them as their own
  // originals, and each would then call itself without end.
  if (watching) return;
  watching = true;
  make_probe_window();
  // With no module and the current thread's id, the hook covers this thread alone. If it fails,
  // that is logged and the other detectors are still set up.
  if (!SetWindowsHookExW(WH_CALLWNDPROC, sent_message_hook, nullptr, GetCurrentThreadId()))
    log_event("handler_watch_failed", {{"hook", "WH_CALLWNDPROC"}, {"error", GetLastError()}});
  hook_imports();
}

void* replace_program_import(const char* module, const char* name, void* replacement) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!directory.VirtualAddress) return nullptr;
  // The descriptors end with one whose Name is zero. The search goes on past a matching module
  // without the function, since a module may have more than one descriptor.
  for (auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       import->Name; ++import) {
    if (!import->OriginalFirstThunk || _stricmp(reinterpret_cast<const char*>(base + import->Name), module) != 0)
      continue;
    // Two parallel arrays: the first keeps the names, the second holds the addresses the loader
    // filled in. They must advance together, so that the name found belongs to the address
    // replaced.
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++addresses) {
      // An import by ordinal has no name record, so its value must not be followed as an offset.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), name) != 0) continue;
      DWORD protection = 0;
      // The page of the address table may be read-only, so it is made writable for the one pointer
      // and then given back its former protection. A refusal returns null, just as a missing
      // import does.
      if (!VirtualProtect(&addresses->u1.Function, sizeof(void*), PAGE_READWRITE, &protection)) return nullptr;
      void* original = reinterpret_cast<void*>(addresses->u1.Function);
      addresses->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&addresses->u1.Function, sizeof(void*), protection, &protection);
      return original;
    }
  }
  return nullptr;
}

}  // namespace fake
