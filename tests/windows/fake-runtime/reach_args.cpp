// The arguments of a page's permission request and of a navigation to a scheme the runtime does not show:
// what the program's handlers leave on them is read by the page once they have returned.
#include <memory>

#include "objects.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

// What a handler sees and sets for one permission request. The answer lives in the shared outcome
// and not in this object, because page_asks_permission releases the arguments before it reads the
// state.
class PermissionRequestedArgs : public ComObject<PermissionRequestedArgs> {
 public:
  static constexpr std::string_view name = "ICoreWebView2PermissionRequestedEventArgs";
  static constexpr auto& methods = permission_requested_args_methods;
  static constexpr std::array ids{iid::permission_requested_args, iid::permission_requested_args2,
                                  iid::permission_requested_args3};

  PermissionRequestedArgs(std::wstring uri, int kind, std::shared_ptr<PermissionOutcome> outcome)
      : uri_(std::move(uri)), kind_(kind), outcome_(std::move(outcome)) {}

  // One table serves all three interface ids, so the later interfaces' put_SavesInProfile sits in
  // the same numbering as the first interface's methods.
  template <class Table>
  static void fill(Table& table) {
    table[slot(methods, "get_Uri", 3)] = to_slot(&get_uri);
    table[slot(methods, "get_PermissionKind", 4)] = to_slot(&get_kind);
    table[slot(methods, "get_State", 6)] = to_slot(&get_state);
    table[slot(methods, "put_State", 7)] = to_slot(&put_state);
    table[slot(methods, "put_SavesInProfile", 12)] = to_slot(&put_saves_in_profile);
  }

 private:
  static HRESULT STDMETHODCALLTYPE get_uri(void* face, LPWSTR* out) { return hand_out(of(face).uri_, out); }
  static HRESULT STDMETHODCALLTYPE get_kind(void* face, int* out) {
    if (!out) return E_POINTER;
    *out = of(face).kind_;
    return S_OK;
  }
  // Reads the shared outcome, so with several handlers a later one sees the state an earlier one
  // put.
  static HRESULT STDMETHODCALLTYPE get_state(void* face, int* out) {
    if (!out) return E_POINTER;
    *out = of(face).outcome_->state;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE put_state(void* face, int state) {
    // The states are 0 (default), 1 (allow) and 2 (deny). A put of 3 returns E_INVALIDARG and
    // leaves the earlier state as it was.
    if (state < 0 || state > 2) return E_INVALIDARG;
    of(face).outcome_->state = state;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE put_saves_in_profile(void* face, BOOL saves) {
    // Setting the optional at all is information: a handler that puts FALSE is logged as false,
    // while one that never calls this is logged as null.
    of(face).outcome_->saves_in_profile = saves != FALSE;
    return S_OK;
  }

  std::wstring uri_;
  int kind_;
  // Shared with the page, which still holds it after the last release of this object. It must not
  // be null, as the state methods use it unchecked.
  std::shared_ptr<PermissionOutcome> outcome_;
};

// What a handler sees and sets when a page leads to a scheme the runtime does not show. The only
// thing a handler can change is the cancel switch, which is shared with the creator in the same
// way as a permission's outcome.
class LaunchingExternalUriSchemeArgs : public ComObject<LaunchingExternalUriSchemeArgs> {
 public:
  static constexpr std::string_view name = "ICoreWebView2LaunchingExternalUriSchemeEventArgs";
  static constexpr auto& methods = launching_external_uri_scheme_args_methods;
  static constexpr std::array ids{iid::launching_external_uri_scheme_args};

  LaunchingExternalUriSchemeArgs(std::wstring uri, std::wstring origin, bool user_initiated,
                                 std::shared_ptr<bool> cancelled)
      : uri_(std::move(uri)),
        origin_(std::move(origin)),
        user_initiated_(user_initiated),
        cancelled_(std::move(cancelled)) {}

  template <class Table>
  static void fill(Table& table) {
    table[slot(methods, "get_Uri", 3)] = to_slot(&get_uri);
    table[slot(methods, "get_InitiatingOrigin", 4)] = to_slot(&get_origin);
    table[slot(methods, "get_IsUserInitiated", 5)] = to_slot(&get_user_initiated);
    table[slot(methods, "get_Cancel", 6)] = to_slot(&get_cancel);
    table[slot(methods, "put_Cancel", 7)] = to_slot(&put_cancel);
  }

 private:
  static HRESULT STDMETHODCALLTYPE get_uri(void* face, LPWSTR* out) { return hand_out(of(face).uri_, out); }
  static HRESULT STDMETHODCALLTYPE get_origin(void* face, LPWSTR* out) { return hand_out(of(face).origin_, out); }
  static HRESULT STDMETHODCALLTYPE get_user_initiated(void* face, BOOL* out) {
    if (!out) return E_POINTER;
    *out = of(face).user_initiated_ ? TRUE : FALSE;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_cancel(void* face, BOOL* out) {
    // Gives the current shared value, including one that was true before any handler ran or that
    // an earlier handler put.
    if (!out) return E_POINTER;
    *out = *of(face).cancelled_ ? TRUE : FALSE;
    return S_OK;
  }
  // The last put wins, so a handler can take back an earlier cancel with FALSE. Any non-zero BOOL
  // is stored as true.
  static HRESULT STDMETHODCALLTYPE put_cancel(void* face, BOOL cancel) {
    *of(face).cancelled_ = cancel != FALSE;
    return S_OK;
  }

  std::wstring uri_;
  std::wstring origin_;
  bool user_initiated_;
  // Must point to a bool for as long as handlers can call in, since both cancel methods
  // dereference it directly.
  std::shared_ptr<bool> cancelled_;
};

}  // namespace

// The caller owns the reference returned and releases it after the last handler has run; the
// outcome it passed in stays readable through its own shared pointer.
void* make_permission_requested_args(std::wstring uri, int kind, std::shared_ptr<PermissionOutcome> outcome) {
  return (new PermissionRequestedArgs(std::move(uri), kind, std::move(outcome)))->pointer();
}

// Ownership works as for the permission arguments: the caller keeps its own copy of the cancelled
// pointer to learn the decision.
void* make_launching_external_uri_scheme_args(std::wstring uri, std::wstring initiating_origin, bool user_initiated,
                                              std::shared_ptr<bool> cancelled) {
  return (new LaunchingExternalUriSchemeArgs(std::move(uri), std::move(initiating_origin), user_initiated,
                                             std::move(cancelled)))
      ->pointer();
}

}  // namespace fake
