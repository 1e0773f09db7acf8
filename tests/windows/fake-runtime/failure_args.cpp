// The arguments of the two events that tell the program something went wrong: NavigationCompleted (which
// also reports the navigations that succeeded) and ProcessFailed.
#include "objects.hpp"

namespace fake {
namespace {

// Its values are fixed at construction. The static getters receive the interface pointer as face
// and get back to the object through of(face); fill puts their addresses into the table the
// program calls through.
class NavigationCompletedArgs : public ComObject<NavigationCompletedArgs> {
 public:
  static constexpr std::string_view name = "ICoreWebView2NavigationCompletedEventArgs";
  static constexpr auto& methods = navigation_completed_args_methods;
  static constexpr std::array ids{iid::navigation_completed_args};

  NavigationCompletedArgs(bool success, int web_error_status, std::uint64_t navigation_id)
      : success_(success), web_error_status_(web_error_status), navigation_id_(navigation_id) {}

  template <class Table>
  static void fill(Table& table) {
    // Entries 0 to 2 belong to IUnknown, so the first own method is at 3. A number that disagrees
    // with the name's place in methods stops the build.
    table[slot(methods, "get_IsSuccess", 3)] = to_slot(&get_is_success);
    table[slot(methods, "get_WebErrorStatus", 4)] = to_slot(&get_web_error_status);
    table[slot(methods, "get_NavigationId", 5)] = to_slot(&get_navigation_id);
  }

 private:
  static HRESULT STDMETHODCALLTYPE get_is_success(void* face, BOOL* out) {
    // A null out pointer is refused before anything is written; the getters below keep the same
    // rule.
    if (!out) return E_POINTER;
    *out = of(face).success_ ? TRUE : FALSE;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_web_error_status(void* face, int* out) {
    if (!out) return E_POINTER;
    *out = of(face).web_error_status_;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_navigation_id(void* face, UINT64* out) {
    if (!out) return E_POINTER;
    *out = of(face).navigation_id_;
    return S_OK;
  }

  bool success_;
  // Nothing here derives this from success_ or compares the two, so the caller has to pass a
  // matching pair.
  int web_error_status_;
  std::uint64_t navigation_id_;
};

// Carries a single number, so fill adds one method, at slot 3.
class ProcessFailedArgs : public ComObject<ProcessFailedArgs> {
 public:
  static constexpr std::string_view name = "ICoreWebView2ProcessFailedEventArgs";
  static constexpr auto& methods = process_failed_args_methods;
  static constexpr std::array ids{iid::process_failed_args};

  explicit ProcessFailedArgs(int kind) : kind_(kind) {}

  template <class Table>
  static void fill(Table& table) {
    table[slot(methods, "get_ProcessFailedKind", 3)] = to_slot(&get_kind);
  }

 private:
  static HRESULT STDMETHODCALLTYPE get_kind(void* face, int* out) {
    if (!out) return E_POINTER;
    *out = of(face).kind_;
    return S_OK;
  }

  int kind_;
};

}  // namespace

// No C++ owner is kept for the new object: the untyped interface pointer is all that leaves, and
// its receiver answers for it.
void* make_navigation_completed_args(bool success, int web_error_status, std::uint64_t navigation_id) {
  return (new NavigationCompletedArgs(success, web_error_status, navigation_id))->pointer();
}

void* make_process_failed_args(int kind) { return (new ProcessFailedArgs(kind))->pointer(); }

}  // namespace fake
