// ICoreWebView2NewWindowRequestedEventArgs: the page asked for a window (window.open, a link to _blank). The
// program may mark it handled, and then no window opens.
#include <memory>

#include "objects.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

class NewWindowRequestedArgs : public ComObject<NewWindowRequestedArgs> {
 public:
  static constexpr std::string_view name = "ICoreWebView2NewWindowRequestedEventArgs";
  static constexpr auto& methods = new_window_requested_args_methods;
  static constexpr std::array ids{iid::new_window_requested_args};

  NewWindowRequestedArgs(std::wstring uri, std::shared_ptr<bool> handled)
      : uri_(std::move(uri)), handled_(std::move(handled)) {}

  template <class Table>
  static void fill(Table& table) {
    table[slot(methods, "get_Uri", 3)] = to_slot(&get_uri);
    table[slot(methods, "put_Handled", 6)] = to_slot(&put_handled);
    table[slot(methods, "get_Handled", 7)] = to_slot(&get_handled);
    table[slot(methods, "get_IsUserInitiated", 8)] = to_slot(&get_false);
  }

 private:
  static HRESULT STDMETHODCALLTYPE get_uri(void* face, LPWSTR* out) { return hand_out(of(face).uri_, out); }
  static HRESULT STDMETHODCALLTYPE put_handled(void* face, BOOL handled) {
    *of(face).handled_ = handled != FALSE;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_handled(void* face, BOOL* out) {
    if (!out) return E_POINTER;
    *out = *of(face).handled_ ? TRUE : FALSE;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_false(void*, BOOL* out) {
    if (!out) return E_POINTER;
    *out = FALSE;
    return S_OK;
  }

  std::wstring uri_;
  std::shared_ptr<bool> handled_;  // read by the page once the handlers have returned
};

}  // namespace

void* make_new_window_requested_args(std::wstring uri, std::shared_ptr<bool> handled) {
  return (new NewWindowRequestedArgs(std::move(uri), std::move(handled)))->pointer();
}

}  // namespace fake
