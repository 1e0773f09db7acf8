// A download the page starts: DownloadStarting's arguments, left as they are (the runtime's own UI, the
// Downloads folder), and the operation whose StateChanged tells the program how it ended.
#include <map>

#include "objects.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

constexpr int interrupted = 1;   // COREWEBVIEW2_DOWNLOAD_STATE
constexpr int user_paused = 28;  // COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON

// Holds one download's state and its StateChanged handlers. The program reaches it through the
// slots filled below, while the fake drives it through change_download, which ends up in end.
class DownloadOperation : public ComObject<DownloadOperation> {
 public:
  static constexpr std::string_view name = "ICoreWebView2DownloadOperation";
  static constexpr auto& methods = download_operation_methods;
  static constexpr std::array ids{iid::download_operation};

  DownloadOperation(std::wstring uri, std::wstring result_path)
      : uri_(std::move(uri)), result_path_(std::move(result_path)) {}

  template <class Table>
  static void fill(Table& table) {
    table[slot(methods, "add_StateChanged", 7)] = to_slot(&add_state_changed);
    table[slot(methods, "remove_StateChanged", 8)] = to_slot(&remove_state_changed);
    table[slot(methods, "get_Uri", 9)] = to_slot(&get_uri);
    table[slot(methods, "get_ResultFilePath", 15)] = to_slot(&get_result_path);
    table[slot(methods, "get_State", 16)] = to_slot(&get_state);
    table[slot(methods, "get_InterruptReason", 17)] = to_slot(&get_reason);
    table[slot(methods, "get_CanResume", 21)] = to_slot(&get_can_resume);
  }

  // State and reason are stored before any handler runs, because the event carries no arguments
  // and a handler has to ask the operation itself for them. The result is the number of handlers
  // called, zero if none are registered.
  std::size_t end(void* face, int state, int reason) {
    state_ = state;
    reason_ = reason;
    // Moved out first: a handler may remove itself while it runs.
    std::vector<Held> handlers;
    // Each copied Held counts a reference of its own, so a handler removed during the loop stays
    // alive until the loop is done, and is still called this time.
    for (const auto& [token, handler] : handlers_) handlers.push_back(handler);
    for (const Held& handler : handlers) invoke_handler(handler.get(), face, static_cast<void*>(nullptr));
    return handlers.size();
  }

 private:
  // The map holds a reference to the handler until its token is removed or the operation is
  // destroyed.
  static HRESULT STDMETHODCALLTYPE add_state_changed(void* face, void* handler, EventToken* token) {
    if (!handler || !token) return E_POINTER;
    token->value = new_token();
    of(face).handlers_.emplace(token->value, Held(handler));
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE remove_state_changed(void* face, EventToken token) {
    // erase returns how many entries went: 1 for a known token, 0 for an unknown or already
    // removed one, which becomes E_INVALIDARG.
    return of(face).handlers_.erase(token.value) ? S_OK : E_INVALIDARG;
  }
  static HRESULT STDMETHODCALLTYPE get_uri(void* face, LPWSTR* out) { return hand_out(of(face).uri_, out); }
  static HRESULT STDMETHODCALLTYPE get_result_path(void* face, LPWSTR* out) {
    return hand_out(of(face).result_path_, out);
  }
  static HRESULT STDMETHODCALLTYPE get_state(void* face, int* out) {
    if (!out) return E_POINTER;
    *out = of(face).state_;
    return S_OK;
  }
  // A paused download can be resumed; the fake's other interruptions cannot.
  static HRESULT STDMETHODCALLTYPE get_can_resume(void* face, BOOL* out) {
    if (!out) return E_POINTER;
    *out = of(face).state_ == interrupted && of(face).reason_ == user_paused ? TRUE : FALSE;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_reason(void* face, int* out) {
    if (!out) return E_POINTER;
    *out = of(face).reason_;
    return S_OK;
  }

  std::wstring uri_;
  std::wstring result_path_;
  int state_ = 0;  // in progress
  int reason_ = 0;
  std::map<std::int64_t, Held> handlers_;
};

// Carries the operation to the DownloadStarting handlers. Its Held adds a reference, so the
// operation lasts at least as long as these arguments, whatever the creator does with its own
// reference.
class DownloadStartingArgs : public ComObject<DownloadStartingArgs> {
 public:
  static constexpr std::string_view name = "ICoreWebView2DownloadStartingEventArgs";
  static constexpr auto& methods = download_starting_args_methods;
  static constexpr std::array ids{iid::download_starting_args};

  explicit DownloadStartingArgs(void* operation) : operation_(operation) {}

  template <class Table>
  static void fill(Table& table) {
    table[slot(methods, "get_DownloadOperation", 3)] = to_slot(&get_operation);
  }

 private:
  static HRESULT STDMETHODCALLTYPE get_operation(void* face, void** out) {
    if (!out) return E_POINTER;
    // This reference is the caller's to release, and lets a program keep the operation after the
    // arguments are gone.
    add_ref(of(face).operation_.get());
    *out = of(face).operation_.get();
    return S_OK;
  }

  Held operation_;
};

}  // namespace

void* make_download_operation(std::wstring uri, std::wstring result_path) {
  return (new DownloadOperation(std::move(uri), std::move(result_path)))->pointer();
}

void* make_download_starting_args(void* operation) { return (new DownloadStartingArgs(operation))->pointer(); }

// The pointer must come from make_download_operation: of casts it without checking. It is also
// what the handlers receive as the sender.
std::size_t change_download(void* operation, int state, int interrupt_reason) {
  return DownloadOperation::of(operation).end(operation, state, interrupt_reason);
}

}  // namespace fake
