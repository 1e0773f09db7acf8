// ICoreWebView2NavigationStartingEventArgs: the program may cancel a navigation before it loads.
#include <memory>

#include "objects.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

// The arguments of one NavigationStarting round. The same object goes to each handler in turn, and
// the decision leaves it through the shared cancelled_ flag, which outlives the object: the
// navigation reads it after releasing the arguments.
class NavigationStartingArgs : public ComObject<NavigationStartingArgs> {
 public:
  static constexpr std::string_view name = "ICoreWebView2NavigationStartingEventArgs";
  static constexpr auto& methods = navigation_starting_args_methods;
  static constexpr std::array ids{iid::navigation_starting_args};

  NavigationStartingArgs(std::wstring uri, std::uint64_t navigation_id, bool user_initiated, bool redirected,
                         std::shared_ptr<bool> cancelled)
      : uri_(std::move(uri)),
        navigation_id_(navigation_id),
        user_initiated_(user_initiated),
        redirected_(redirected),
        cancelled_(std::move(cancelled)) {}

  template <class Table>
  static void fill(Table& table) {
    // The numbers are places in the interface's method table. IUnknown's three methods take 0 to
    // 2, so the interface's own begin at 3. A wrong number would make the program call another
    // method through this one.
    table[slot(methods, "get_Uri", 3)] = to_slot(&get_uri);
    table[slot(methods, "get_IsUserInitiated", 4)] = to_slot(&get_user_initiated);
    table[slot(methods, "get_IsRedirected", 5)] = to_slot(&get_redirected);
    table[slot(methods, "get_Cancel", 7)] = to_slot(&get_cancel);
    table[slot(methods, "put_Cancel", 8)] = to_slot(&put_cancel);
    table[slot(methods, "get_NavigationId", 9)] = to_slot(&get_navigation_id);
  }

 private:
  static HRESULT STDMETHODCALLTYPE get_uri(void* face, LPWSTR* out) { return hand_out(of(face).uri_, out); }
  static HRESULT STDMETHODCALLTYPE get_redirected(void* face, BOOL* out) {
    if (!out) return E_POINTER;
    *out = of(face).redirected_ ? TRUE : FALSE;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_user_initiated(void* face, BOOL* out) {
    if (!out) return E_POINTER;
    *out = of(face).user_initiated_ ? TRUE : FALSE;
    return S_OK;
  }
  // Shows what earlier handlers of the same round decided, since they all write to one flag.
  static HRESULT STDMETHODCALLTYPE get_cancel(void* face, BOOL* out) {
    if (!out) return E_POINTER;
    *out = *of(face).cancelled_ ? TRUE : FALSE;
    return S_OK;
  }
  // Any nonzero BOOL counts as true. The last write stands: TRUE from one handler and then FALSE
  // from the next lets the navigation go ahead.
  static HRESULT STDMETHODCALLTYPE put_cancel(void* face, BOOL cancel) {
    *of(face).cancelled_ = cancel != FALSE;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_navigation_id(void* face, UINT64* out) {
    if (!out) return E_POINTER;
    *out = of(face).navigation_id_;
    return S_OK;
  }

  std::wstring uri_;
  std::uint64_t navigation_id_;
  bool user_initiated_;
  bool redirected_;
  std::shared_ptr<bool> cancelled_;  // read by the navigation once the handlers have returned
};

}  // namespace

// The caller owns the returned pointer and must release it once the handlers have run.
void* make_navigation_starting_args(std::wstring uri, std::uint64_t navigation_id, bool user_initiated,
                                    bool redirected, std::shared_ptr<bool> cancelled) {
  return (new NavigationStartingArgs(std::move(uri), navigation_id, user_initiated, redirected, std::move(cancelled)))
      ->pointer();
}

}  // namespace fake
