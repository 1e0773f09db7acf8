#include "win32/browser_options.hpp"

#include <objbase.h>

#include <cstring>

namespace shell::win32 {
namespace {

using namespace webview2;

// The interface definitions the binding was declared from; the runtime uses it to decide which
// behaviours the program expects.
constexpr wchar_t target_browser_version[] = L"135.0.3179.45";

// Strings handed to the runtime are its to free, so each get makes a CoTaskMemAlloc copy; one never set
// is null.
HRESULT copy_out(const std::wstring* text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!text) return S_OK;
  const std::size_t bytes = (text->size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, text->c_str(), bytes);
  *out = copy;
  return S_OK;
}

// The later option interfaces stay unanswered by QueryInterface: their defaults are what the program wants.
class BrowserOptions final : public ComObject<BrowserOptions, ICoreWebView2EnvironmentOptions> {
 public:
  explicit BrowserOptions(std::wstring arguments) : arguments_(std::move(arguments)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return copy_out(arguments_.empty() ? nullptr : &arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override { return set(arguments_, value); }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override {
    return copy_out(language_.empty() ? nullptr : &language_, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return set(language_, value); }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(&target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    return set(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = single_sign_on_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    single_sign_on_ = allow;
    return S_OK;
  }

 private:
  friend class ComObject<BrowserOptions, ICoreWebView2EnvironmentOptions>;
  ~BrowserOptions() = default;

  static HRESULT set(std::wstring& field, LPCWSTR value) {
    field = value ? value : L"";
    return S_OK;
  }

  std::wstring arguments_;
  std::wstring language_;
  std::wstring target_version_ = target_browser_version;
  BOOL single_sign_on_ = FALSE;
};

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> make_browser_options(std::wstring additional_arguments) {
  return ComPtr<ICoreWebView2EnvironmentOptions>::adopt(new BrowserOptions(std::move(additional_arguments)));
}

}  // namespace shell::win32
