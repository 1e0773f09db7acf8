// ICoreWebView2WebMessageReceivedEventArgs: one message from the page, with the address of the document
// that sent it.
#include "objects.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

// Keeps its own copies of the address and the JSON text, so the answers stay the same even if the
// view has moved on to another document.
class WebMessageArgs : public ComObject<WebMessageArgs> {
 public:
  static constexpr std::string_view name = "ICoreWebView2WebMessageReceivedEventArgs";
  static constexpr auto& methods = web_message_args_methods;
  static constexpr std::array ids{iid::web_message_received_args};

  WebMessageArgs(std::wstring source, std::wstring json) : source_(std::move(source)), json_(std::move(json)) {}

  template <class Table>
  static void fill(Table& table) {
    // Slots 0 to 2 of a COM table belong to IUnknown, so the interface's own methods begin at 3.
    table[slot(methods, "get_Source", 3)] = to_slot(&get_source);
    table[slot(methods, "get_WebMessageAsJson", 4)] = to_slot(&get_json);
    table[slot(methods, "TryGetWebMessageAsString", 5)] = to_slot(&try_get_string);
  }

 private:
  static HRESULT STDMETHODCALLTYPE get_source(void* face, LPWSTR* out) { return hand_out(of(face).source_, out); }
  static HRESULT STDMETHODCALLTYPE get_json(void* face, LPWSTR* out) { return hand_out(of(face).json_, out); }
  // Succeeds only for a message that is a JSON string: "hi" in quotes comes out as hi without
  // them, while {"a":1} gives E_INVALIDARG and leaves the result null.
  static HRESULT STDMETHODCALLTYPE try_get_string(void* face, LPWSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The last argument turns off parse exceptions; malformed text becomes a discarded value,
    // which the string test below turns down as well.
    const Json value = Json::parse(to_utf8(of(face).json_), nullptr, false);
    if (!value.is_string()) return E_INVALIDARG;
    return hand_out(to_wide(value.get<std::string>()), out);
  }

  std::wstring source_;
  std::wstring json_;
};

}  // namespace

void* make_web_message_args(std::wstring source, std::wstring json) {
  return (new WebMessageArgs(std::move(source), std::move(json)))->pointer();
}

}  // namespace fake
