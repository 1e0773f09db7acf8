// Drives the fake runtime the way a program would, with no Lumetra code involved, so that a failure of
// the checks with Lumetra.exe can be told apart from a fault of the fake itself. Its own handler and
// options objects are tables of function pointers, like the fake's.
//
// usage (under Wine, on a display): fake_runtime_host_test.exe <EmbeddedBrowserWebView.dll> <log file>
// Both paths may be Unix paths; the log file is where the fake writes its record.
#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "com_object.hpp"
#include "uri_wildcard.hpp"
#include "wide_text.hpp"

using namespace fake;

namespace {

// Counts failed checks; main turns it into the exit code.
int failures = 0;

// Reports and carries on, so one run can show several failures. A caller that cannot continue
// after a failed check must return by itself.
void check(bool passed, const std::string& what) {
  if (passed) return;
  ++failures;
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
}

// ---- The program's side: handler and options objects ------------------------------------------

template <class... Args>
struct Handler {
  // Must stay the first member: a COM call reads the table's address from the start of the object.
  const Slot* slots;
  ULONG references;
  std::function<void(Args...)> invoked;

  // Answers to IUnknown alone. On refusal the out pointer is already null, as COM requires.
  static HRESULT STDMETHODCALLTYPE query_interface(void* self, const GUID* id, void** out) {
    *out = nullptr;
    if (*id != iid::unknown) return E_NOINTERFACE;
    add_reference(self);
    *out = self;
    return S_OK;
  }
  // A plain increment is enough because the handlers are used on one thread; check_log fails on
  // any event marked off_ui_thread.
  static ULONG STDMETHODCALLTYPE add_reference(void* self) { return ++static_cast<Handler*>(self)->references; }
  static ULONG STDMETHODCALLTYPE release_reference(void* self) {
    auto* handler = static_cast<Handler*>(self);
    // The count is copied first, as the object may be gone by the time it is returned.
    const ULONG left = --handler->references;
    if (left == 0) delete handler;
    return left;
  }
  // Args set the signature of the call: Handler<HRESULT, void*> is invoked with a result and an
  // object after self.
  static HRESULT STDMETHODCALLTYPE invoke(void* self, Args... args) {
    static_cast<Handler*>(self)->invoked(args...);
    return S_OK;
  }
  // The order is the binary interface: the three IUnknown methods, then Invoke at slot 3.
  static inline const Slot table[4]{to_slot(&query_interface), to_slot(&add_reference), to_slot(&release_reference),
                                 to_slot(&invoke)};
};

// One reference, for the caller to pass on and release.
template <class... Args>
void* handler(std::type_identity_t<std::function<void(Args...)>> invoked) {
  // The count starts at 1 for the caller. type_identity_t keeps Args from being deduced, so each
  // use names them and a lambda can convert to std::function.
  return new Handler<Args...>{Handler<Args...>::table, 1, std::move(invoked)};
}

// Lives on main's stack, so reaching zero deletes nothing. Its count exists to be checked: main
// expects it back at 1 after the run.
struct Options {
  const Slot* slots;
  ULONG references = 1;

  static HRESULT STDMETHODCALLTYPE query_interface(void* self, const GUID* id, void** out) {
    *out = nullptr;
    if (*id != iid::unknown && *id != iid::environment_options) return E_NOINTERFACE;
    ++static_cast<Options*>(self)->references;
    *out = self;
    return S_OK;
  }
  static ULONG STDMETHODCALLTYPE add_reference(void* self) { return ++static_cast<Options*>(self)->references; }
  static ULONG STDMETHODCALLTYPE release_reference(void* self) { return --static_cast<Options*>(self)->references; }
  // check_log looks for this exact text in the entry event, which proves that the options were
  // read through the table.
  static HRESULT STDMETHODCALLTYPE arguments(void*, LPWSTR* out) { return hand_out(L"--fake-host-argument", out); }
  // A getter may succeed with a null text, which is a different case from an empty one.
  static HRESULT STDMETHODCALLTYPE no_text(void*, LPWSTR* out) {
    *out = nullptr;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE no_flag(void*, BOOL* out) {
    *out = FALSE;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE ignored(void*, void*) { return S_OK; }

  static constexpr auto& methods = environment_options_methods;
  // From slot 3 on, getters and setters alternate: the getters sit at 3, 5, 7 and 9, each followed
  // by an ignored setter. Three IUnknown slots and four pairs make 11.
  static inline const Slot table[11]{to_slot(&query_interface), to_slot(&add_reference), to_slot(&release_reference),
                                  to_slot(&arguments),       to_slot(&ignored),       to_slot(&no_text),
                                  to_slot(&ignored),         to_slot(&no_text),       to_slot(&ignored),
                                  to_slot(&no_flag),         to_slot(&ignored)};
  // Ties the hand-ordered table to the method names at its first and last getter, so a shifted
  // list fails to compile.
  static_assert(slot(methods, "get_AdditionalBrowserArguments", 3) == 3 &&
                slot(methods, "get_AllowSingleSignOnUsingOSPrimaryAccount", 9) == 9);
};

// ---- Calls into the fake, by the facts sheet's slots -------------------------------------------

std::wstring take_text(void* object, std::size_t getter) {
  // Stays null if the getter fails, so both a failure and a null text come back as an empty
  // string.
  LPWSTR text = nullptr;
  call(object, getter, &text);
  return take(text).value_or(std::wstring());
}

// The caller owns the reference returned and must release it. A failed getter gives null.
void* get_object(void* object, std::size_t getter) {
  void* result = nullptr;
  call(object, getter, &result);
  return result;
}

// Takes over the caller's reference to the handler, leaving the one the fake added. The token is
// dropped because this host removes no handlers.
void add_event(void* object, std::size_t adder, void* event_handler) {
  EventToken token{};
  check(SUCCEEDED(call(object, adder, event_handler, &token)), "an add_ method failed");
  release(event_handler);
}

// ---- The scenario ---------------------------------------------------------------------------------

constexpr std::wstring_view launch_key = L"00112233445566778899aabbccddeeff";
// Falls under the filter set in set_up_view, so on_resource_requested supplies this page.
constexpr std::wstring_view loading_address = L"http://lumetra.localhost/index.html";
// Another scheme than the filter's, so the filter does not match it. check_messages accepts it as
// a source for the main view's paint signals.
constexpr std::wstring_view secure_loading_address = L"https://lumetra.localhost/index.html";
constexpr std::wstring_view remote_address = L"https://study.lumetra.app/";
// check_log compares the recorded body with this byte for byte.
const std::string served_page = "<!doctype html><title>fake host</title>";

// One message as it arrived. main_shown is copied at that moment, since the scenario's own flag
// may change before the checks run.
struct Received {
  Json message;
  std::wstring source;
  HRESULT as_string;
  bool main_shown;
};

// State shared by the callbacks, which run one at a time in the message loop. The environment,
// controllers and webviews each hold a reference that main releases at the end.
struct Scenario {
  HWND main_window = nullptr;
  HWND loading_window = nullptr;
  void* environment = nullptr;
  void* controllers[2]{};  // 0: main (remote page), 1: loading window
  void* webviews[2]{};
  std::vector<Received> received[2];
  // True while a call that takes a completion handler is still running. A handler that finds it
  // true was invoked from inside that call, which the checks report.
  bool inside_registering_call = false;
  bool main_shown = false;
  bool loading_closed = false;
  // Noted when WM_CLOSE arrives, so that a close before the hand-over can be told from one after
  // it.
  bool close_arrived_after_hand_over = false;
  bool main_closed = false;
} scenario;

// Keyed by timer id, because a timer callback is a plain function and cannot carry a step of its
// own.
std::map<UINT_PTR, std::function<void()>> waiting_steps;

void wait_then(unsigned ms, std::function<void()> step) {
  // Without a window, SetTimer picks a fresh id and passes it to the callback. The timer would
  // repeat, so it is killed before anything else.
  const UINT_PTR id = SetTimer(nullptr, 0, ms, [](HWND, UINT, UINT_PTR fired, DWORD) {
    KillTimer(nullptr, fired);
    // The step is moved out and its entry erased before it runs, because the step may call
    // wait_then and change the map.
    auto run = std::move(waiting_steps[fired]);
    waiting_steps.erase(fired);
    run();
  });
  // Storing the step after SetTimer is early enough: the callback runs only when this thread
  // dispatches messages.
  waiting_steps[id] = std::move(step);
}

void hand_over() {
  // Close the loading window once the main window reports being painted; the fake's person then
  // closes the main window. Done inside main's WebMessageReceived handler, which the fake reports (twice:
  // the Close and the parent window destroyed), as a check of its watch.
  call(scenario.controllers[1], slot(controller_methods, "Close", 24));
  // Must follow Close: check_log expects the two violations in this order.
  DestroyWindow(scenario.loading_window);
  scenario.loading_closed = true;
}

// Records each message, then plays the program's part: it answers requests, shows the main window
// on set_complete, and hands over on the main page's first paint.
void on_message(int view, void* args) {
  const std::wstring json = take_text(args, slot(web_message_args_methods, "get_WebMessageAsJson", 4));
  const std::wstring source = take_text(args, slot(web_message_args_methods, "get_Source", 3));
  LPWSTR as_string = nullptr;
  // The pages post objects, not strings, so this is expected to fail; check_messages requires
  // E_INVALIDARG.
  const HRESULT string_result = call(args, slot(web_message_args_methods, "TryGetWebMessageAsString", 5), &as_string);
  take(as_string);
  const Json message = Json::parse(to_utf8(json), nullptr, false);
  scenario.received[view].push_back(Received{message, source, string_result, scenario.main_shown});
  void* webview = scenario.webviews[view];
  // Only a request with the right key is answered. Of the loading page's four calls the third
  // carries another key, which leaves three answers, and the main page adds two: the 5 that
  // check_log counts.
  if (message.contains("id") && message.value("key", "") == to_utf8(launch_key)) {
    const std::string answer = Json{{"id", message["id"]}, {"ok", "fine"}}.dump();
    call(webview, slot(webview_methods, "PostWebMessageAsJson", 32), to_wide(answer).c_str());
  }
  if (view == 1 && message.value("cmd", "") == "set_complete") {
    // Set before the window is shown, so a paint signal caused by showing it is already recorded
    // with main_shown true.
    scenario.main_shown = true;
    ShowWindow(scenario.main_window, SW_SHOWNA);
  }
  // Paint signals can repeat; loading_closed lets the hand-over happen once.
  if (view == 0 && message.value("signal", "") == "painted" && !scenario.loading_closed) hand_over();
}

void on_resource_requested(void* args) {
  // The deferral keeps the request open after this handler returns. The arguments need a reference
  // of their own for the same reason; the step below releases both.
  void* deferral = get_object(args, slot(web_resource_requested_args_methods, "GetDeferral", 6));
  add_ref(args);
  // Answered later, as a program reading its content elsewhere would.
  wait_then(50, [args, deferral] {
    IStream* content =
        SHCreateMemStream(reinterpret_cast<const BYTE*>(served_page.data()), static_cast<UINT>(served_page.size()));
    void* response = nullptr;
    call(scenario.environment, slot(environment_methods, "CreateWebResourceResponse", 4), static_cast<void*>(content),
         200, L"OK", L"Content-Type: text/html", &response);
    // The response keeps its own reference to the stream, so the host's can go now.
    content->Release();
    call(args, slot(web_resource_requested_args_methods, "put_Response", 5), response);
    release(response);
    // Completing ends the wait for an answer, so the response must already be in place.
    call(deferral, slot(deferral_methods, "Complete", 3));
    release(deferral);
    release(args);
  });
}

// The order matters: message and resource handlers first, then the bridge script, and navigation
// only once the script is in. Otherwise the page could load without the script or post before
// anyone listens.
void set_up_view(int view, void* controller) {
  scenario.controllers[view] = controller;
  // The fake releases its reference as soon as the handler returns, so one is added to keep the
  // controller.
  add_ref(controller);
  call(controller, slot(controller_methods, "put_Bounds", 6), RECT{0, 0, 640, 400});
  void* webview = get_object(controller, slot(controller_methods, "get_CoreWebView2", 25));
  scenario.webviews[view] = webview;
  add_event(webview, slot(webview_methods, "add_WebMessageReceived", 34),
            handler<void*, void*>([view](void*, void* args) { on_message(view, args); }));
  // Only the loading window gets its page from this host; the main view navigates to the remote
  // address.
  if (view == 1) {
    call(webview, slot(webview_methods, "AddWebResourceRequestedFilter", 57), L"http://lumetra.localhost/*", 0);
    add_event(webview, slot(webview_methods, "add_WebResourceRequested", 55),
              handler<void*, void*>([](void*, void* args) { on_resource_requested(args); }));
  }
  // The key goes in as the script's first argument. Calls are expected to bring it back in their
  // "key" field, which on_message compares.
  const std::wstring bridge = L"(function () {})(\"" + std::wstring(launch_key) + L"\", \"webview2\", function (lumetra) {});";
  scenario.inside_registering_call = true;
  // Navigation starts here, in the completion handler, so the first document already gets the
  // script.
  void* added = handler<HRESULT, LPCWSTR>([view, webview](HRESULT result, LPCWSTR) {
    check(!scenario.inside_registering_call, "AddScriptToExecuteOnDocumentCreated answered from inside the call");
    check(result == S_OK, "the script was not added");
    const std::wstring address(view == 1 ? loading_address : remote_address);
    call(webview, slot(webview_methods, "Navigate", 5), address.c_str());
  });
  call(webview, slot(webview_methods, "AddScriptToExecuteOnDocumentCreated", 27), bridge.c_str(), added);
  scenario.inside_registering_call = false;
  release(added);
}

// Starts one creation and returns at once; set_up_view continues when the controller arrives. The
// handler's host reference is released straight after the call, which works because the fake holds
// its own.
void create_controller(int view, HWND parent) {
  scenario.inside_registering_call = true;
  void* created = handler<HRESULT, void*>([view](HRESULT result, void* controller) {
    check(!scenario.inside_registering_call, "a controller arrived from inside CreateCoreWebView2Controller");
    check(result == S_OK && controller, "no controller");
    if (controller) set_up_view(view, controller);
  });
  call(scenario.environment, slot(environment_methods, "CreateCoreWebView2Controller", 3), parent, created);
  scenario.inside_registering_call = false;
  release(created);
  // The controller comes later, but its window must already be a child of the parent here, since
  // programs may look for it at once.
  check(GetWindow(parent, GW_CHILD) != nullptr, "the view's window was not in its parent when the call returned");
}

void on_environment(HRESULT result, void* environment) {
  check(!scenario.inside_registering_call, "the environment arrived from inside the entry point");
  check(result == S_OK && environment, "no environment");
  if (!environment) return;
  // Stored before the controllers are requested, because create_controller calls through
  // scenario.environment.
  scenario.environment = environment;
  add_ref(environment);
  void* newer = nullptr;
  // A newer interface must be refused: claiming it would let a program call slots that the fake's
  // table does not have.
  check(query(environment, guid("41F3632B-5EF4-404F-AD82-2D606C5A9A21"), &newer) == E_NOINTERFACE,
        "the environment claims ICoreWebView2Environment2");
  create_controller(0, scenario.main_window);
  create_controller(1, scenario.loading_window);
  // The main window stays hidden until set_complete arrives. check_messages relies on this when it
  // rejects paint signals from a hidden main window.
  ShowWindow(scenario.loading_window, SW_SHOWNA);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Handled without DefWindowProcW, which would destroy the window. It has to last until main has
  // released the views inside it.
  if (message == WM_CLOSE && window == scenario.main_window) {
    scenario.main_closed = true;
    scenario.close_arrived_after_hand_over = scenario.loading_closed;
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND make_window(const wchar_t* title) {
  // Created without WS_VISIBLE, so both windows start hidden.
  return CreateWindowExW(0, L"FakeHostWindow", title, WS_OVERLAPPEDWINDOW, 0, 0, 660, 440, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// Wine maps drive Z: to the Unix root, so /tmp/fake.log becomes Z:\tmp\fake.log. A path that does
// not start with a slash is returned unchanged.
std::wstring windows_path(const std::string& path) {
  std::wstring converted = to_wide(path);
  if (!converted.empty() && converted.front() == L'/') {
    for (wchar_t& c : converted)
      if (c == L'/') c = L'\\';
    converted = L"Z:" + converted;
  }
  return converted;
}

// ---- Checks ---------------------------------------------------------------------------------------

void check_wildcard() {
  struct Case {
    std::wstring_view pattern, uri;
    bool matches;
  };
  const Case cases[] = {
      {L"http://lumetra.localhost/*", L"http://lumetra.localhost/index.html", true},
      {L"http://lumetra.localhost/*", L"https://lumetra.localhost/index.html", false},
      {L"*://contoso.com/*", L"https://contoso.com/a", true},
      {L"*://contoso.com/*", L"https://other.example/?u=x://contoso.com/", true},
      {L"*example", L"https://example/", false},
      {L"http://h/?.png", L"http://h/a.png", true},
      {L"http://h/?.png", L"http://h/ab.png", false},
      {L"http://h/\\*", L"http://h/*", true},
      {L"http://h/\\*", L"http://h/x", false},
      {L"http://h/a", L"http://h/a#part", true},
  };
  for (const Case& c : cases)
    check(wildcard_matches(c.pattern, c.uri) == c.matches,
          "filter " + to_utf8(c.pattern) + " on " + to_utf8(c.uri) + " should " + (c.matches ? "" : "not ") + "match");
}

// Leaves out the id, which check_messages tests separately, so that calls can be compared with
// fixed expected values.
Json call_of(const Received& received) {
  Json call_fields = received.message;
  call_fields.erase("id");
  return call_fields;
}

// Splits each view's messages into paint signals and calls. Signals need to appear at least once,
// while calls must match the expected lists in content and order.
void check_messages() {
  const std::string key = to_utf8(launch_key);
  std::vector<Json> loading_calls, main_calls;
  int loading_paints = 0, main_paints = 0;
  for (const Received& received : scenario.received[1]) {
    check(received.source == loading_address, "a loading page message had source " + to_utf8(received.source));
    check(received.as_string == E_INVALIDARG, "TryGetWebMessageAsString did not refuse an object");
    if (received.message.contains("signal")) {
      check(received.message == Json{{"key", key}, {"signal", "painted"}}, "painted: " + received.message.dump());
      ++loading_paints;
    } else {
      // With no calls collected yet the expected id is 1, and each call adds one. A missing id
      // reads as 0 and fails.
      check(received.message.value("id", 0) == static_cast<int>(loading_calls.size()) + 1, "ids count from 1");
      loading_calls.push_back(call_of(received));
    }
  }
  for (const Received& received : scenario.received[0]) {
    // This host refuses no navigation, so the remote page's attempts to reach the local pages take main there,
    // where the stored page only signals its paint.
    const bool left_for_local = (received.source == loading_address || received.source == secure_loading_address) &&
                                received.message.contains("signal");
    check(received.source == remote_address || left_for_local,
          "a remote page message had source " + to_utf8(received.source));
    if (received.message.contains("signal")) {
      // Uses the flag saved on arrival; by now the main window has long been shown.
      check(received.main_shown, "the hidden main window reported being painted");
      ++main_paints;
    } else {
      main_calls.push_back(call_of(received));
    }
  }
  check(loading_paints >= 1, "the shown loading window never reported being painted");
  check(main_paints >= 1, "the main window never reported being painted once shown");
  // The third call is made with a key this host does not know beforehand. Its length and its
  // difference from the real key are checked, then it is replaced so that the whole list can be
  // compared at once. With fewer than three calls the text is empty and the check fails.
  const std::string wrong_key = loading_calls.size() > 2 ? loading_calls[2].value("key", "") : "";
  check(wrong_key.size() == 32 && wrong_key != key, "the third call should carry another key, not " + wrong_key);
  if (loading_calls.size() > 2) loading_calls[2]["key"] = key;
  const std::vector<Json> expected_loading{
      {{"key", key}, {"cmd", "greet"}, {"payload", {{"name", "Wine"}}}},
      {{"key", key}, {"cmd", "greet"}, {"payload", Json::object()}},
      {{"key", key}, {"cmd", "greet"}, {"payload", {{"name", "Wine"}}}},
      {{"key", key}, {"cmd", "set_complete"}, {"payload", {{"task", "frontend"}}}}};
  check(loading_calls == expected_loading, "loading page calls: " + Json(loading_calls).dump());
  // No greeting with another key is expected here, so both of these calls were answered.
  const std::vector<Json> expected_main{{{"key", key}, {"cmd", "plugin:event|listen"}, {"payload", Json::object()}},
                                        {{"key", key}, {"cmd", "greet"}, {"payload", {{"name", "Remote"}}}}};
  check(main_calls == expected_main, "remote page calls: " + Json(main_calls).dump());
  check(scenario.main_closed && scenario.close_arrived_after_hand_over,
        "the main window was not closed after the hand-over");
}

// Reads the fake's own record and compares it with what this host did. It runs after the message
// loop and the releases, so the events logged up to then are included.
void check_log(const std::filesystem::path& log_path) {
  std::ifstream log(log_path);
  check(log.good(), "no log at " + log_path.string());
  std::string line;
  bool entry_read_options = false, served = false;
  int answers = 0;
  std::vector<std::string> violations;
  while (std::getline(log, line)) {
    // Parsing without exceptions gives a discarded value for a broken line, which is reported and
    // skipped so the rest is still read.
    const Json event = Json::parse(line, nullptr, false);
    check(!event.is_discarded(), "a log line is not JSON: " + line);
    if (event.is_discarded()) continue;
    const std::string name = event.value("event", "");
    check(!event.contains("off_ui_thread"), "called off the UI thread: " + line);
    check(name != "unimplemented" && name != "after_close", "unexpected: " + line);
    // Runtime kind, folder and browser argument must equal what main passed to the entry point.
    if (name == "entry")
      entry_read_options = event["options"].value("AdditionalBrowserArguments", "") == "--fake-host-argument" &&
                           event["user_data_folder"] == "C:\\fake-host-data" && event["runtime_kind"] == 0;
    if (name == "answer") ++answers;
    if (name == "violation") violations.push_back(event.value("what", "") + " inside " + event.value("handler", ""));
    // The fake writes the body to a file beside the log. It is opened as binary because text mode
    // would alter line endings and hide a difference.
    if (name == "resource_response" && event.value("status", 0) == 200) {
      std::ifstream body(log_path.parent_path() / event.value("body_file", ""), std::ios::binary);
      served = std::string(std::istreambuf_iterator<char>(body), {}) == served_page &&
               event.value("headers", "") == "Content-Type: text/html";
    }
  }
  check(entry_read_options, "the entry event lacks the options, folder or kind given");
  check(served, "the served page was not recorded byte for byte");
  check(answers == 5, "expected the 5 answers posted in the log, found " + std::to_string(answers));
  // Both come from hand_over, which closes the controller and destroys its parent inside a message
  // handler on purpose. Any further violation fails the comparison.
  const std::vector<std::string> expected_violations{"Close inside WebMessageReceived",
                                                     "parent window destroyed inside WebMessageReceived"};
  check(violations == expected_violations, "violations reported: " + Json(violations).dump());
}

}  // namespace

// Exit codes: 0 when every check passed, 1 when one failed or the DLL could not be used, 2 for
// wrong arguments.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fake_runtime_host_test.exe <EmbeddedBrowserWebView.dll> <log file>\n");
    return 2;
  }
  check_wildcard();
  // Set before the DLL is loaded, so the fake finds its log file from its first event on.
  SetEnvironmentVariableW(L"LUMETRA_FAKE_RUNTIME_LOG", windows_path(argv[2]).c_str());
  // The entry point refuses a thread that is not in a single-threaded apartment.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"FakeHostWindow";
  RegisterClassExW(&window_class);
  scenario.main_window = make_window(L"main");
  scenario.loading_window = make_window(L"loading");

  const HMODULE runtime = LoadLibraryW(windows_path(argv[1]).c_str());
  using Entry = HRESULT(STDMETHODCALLTYPE*)(bool, std::int32_t, PCWSTR, void*, void*);
  const auto entry =
      runtime ? reinterpret_cast<Entry>(
                    reinterpret_cast<Slot>(GetProcAddress(runtime, "CreateWebViewEnvironmentWithOptionsInternal")))
              : nullptr;
  check(entry != nullptr, "the DLL does not load or lacks its entry point");
  // Without the entry point there is no scenario to run, so the later checks are skipped.
  if (!entry) return 1;

  Options options{Options::table};
  void* created = handler<HRESULT, void*>(on_environment);
  // Set around the call so that on_environment can tell whether it was invoked too early.
  scenario.inside_registering_call = true;
  const HRESULT started = entry(true, 0, L"C:\\fake-host-data", &options, created);
  scenario.inside_registering_call = false;
  release(created);
  check(started == S_OK, "the entry point failed: " + std::to_string(started));

  // Everything else happens in the message loop; 20 s is far more than the scenario needs.
  wait_then(20000, [] {
    // Quitting ends the loop but not the program: the checks below still run and show how far the
    // scenario came.
    check(false, "the scenario did not finish within 20 s");
    PostQuitMessage(1);
  });
  MSG message;
  // GetMessageW gives 0 for the quit message and -1 for an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  // Webviews go first, then controllers, then the environment, the reverse of the order they were
  // obtained in. Entries that never arrived are null and skipped.
  for (void*& object : scenario.webviews)
    if (object) release(object);
  for (void*& object : scenario.controllers)
    if (object) release(object);
  if (scenario.environment) release(scenario.environment);
  // Only the host's initial reference may be left; a higher count means the fake still holds the
  // object.
  check(options.references == 1, "the options object was not released");
  DestroyWindow(scenario.main_window);

  check_messages();
  check_log(std::filesystem::path(windows_path(argv[2])));
  std::fprintf(stderr, failures ? "%d check(s) failed\n" : "all checks passed\n", failures);
  return failures ? 1 : 0;
}
