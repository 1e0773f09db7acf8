// ICoreWebView2WebResourceResponse as made by the environment: status, reason, the header text and the
// content stream, which is read to its end once the request is settled.
#include <algorithm>
#include <cwctype>

#include "objects.hpp"
#include "wide_text.hpp"

namespace fake {
namespace {

// Used on both sides of a comparison, so that header names match whatever their case.
std::wstring lower(std::wstring_view text) {
  std::wstring result(text);
  std::transform(result.begin(), result.end(), result.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return result;
}

// The value of the first header line named `name` in raw header text (lines split by CR/LF).
std::optional<std::wstring> header_value(std::wstring_view headers, std::wstring_view name) {
  const std::wstring wanted = lower(name);
  std::size_t at = 0;
  while (at < headers.size()) {
    std::size_t end = headers.find_first_of(L"\r\n", at);
    // The last line may have no line break; it then runs to the end of the text, and the step
    // below ends the loop.
    if (end == std::wstring_view::npos) end = headers.size();
    const std::wstring_view line = headers.substr(at, end - at);
    const std::size_t colon = line.find(L':');
    // The name must reach right up to the colon: a space before the colon prevents a match. A line
    // without a colon is passed over.
    if (colon != std::wstring_view::npos && lower(line.substr(0, colon)) == wanted) {
      std::wstring_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == L' ') value.remove_prefix(1);
      return std::wstring(value);
    }
    // Steps over one character, so CR LF yields an empty line in between. In "A: 1\r\nB: 2" the
    // first line ends at 4, the empty one at 5, and B starts at 6.
    at = end + 1;
  }
  return std::nullopt;
}

class Response;

// Has no header text of its own: each call works on `headers_` of the response it holds, so
// several headers objects of one response see each other's changes. The reference keeps that
// response alive. The methods are defined after Response because they need its full type.
class ResponseHeaders : public ComObject<ResponseHeaders> {
 public:
  static constexpr std::string_view name = "ICoreWebView2HttpResponseHeaders";
  static constexpr auto& methods = http_response_headers_methods;
  static constexpr std::array ids{iid::http_response_headers};

  explicit ResponseHeaders(void* response) : response_(response) {}

  template <class Table>
  static void fill(Table& table) {
    table[slot(methods, "AppendHeader", 3)] = to_slot(&append);
    table[slot(methods, "Contains", 4)] = to_slot(&contains);
    table[slot(methods, "GetHeader", 5)] = to_slot(&get_header);
  }

 private:
  static HRESULT STDMETHODCALLTYPE append(void* face, LPCWSTR name, LPCWSTR value);
  static HRESULT STDMETHODCALLTYPE contains(void* face, LPCWSTR name, BOOL* out);
  static HRESULT STDMETHODCALLTYPE get_header(void* face, LPCWSTR name, LPWSTR* out);

  Held response_;
};

class Response : public ComObject<Response> {
 public:
  static constexpr std::string_view name = "ICoreWebView2WebResourceResponse";
  static constexpr auto& methods = web_resource_response_methods;
  static constexpr std::array ids{iid::web_resource_response};

  // Missing headers become empty text, but a missing reason stays missing, so that `read` can pass
  // the difference on.
  Response(Held content, int status, std::optional<std::wstring> reason, std::optional<std::wstring> headers)
      : headers_(headers ? std::move(*headers) : std::wstring()), content_(std::move(content)), status_(status), reason_(std::move(reason)) {}

  template <class Table>
  static void fill(Table& table) {
    table[slot(methods, "get_Content", 3)] = to_slot(&get_content);
    table[slot(methods, "put_Content", 4)] = to_slot(&put_content);
    table[slot(methods, "get_Headers", 5)] = to_slot(&get_headers);
    table[slot(methods, "get_StatusCode", 6)] = to_slot(&get_status);
    table[slot(methods, "put_StatusCode", 7)] = to_slot(&put_status);
    table[slot(methods, "get_ReasonPhrase", 8)] = to_slot(&get_reason);
    table[slot(methods, "put_ReasonPhrase", 9)] = to_slot(&put_reason);
  }

  // Takes the content out of the stream from its present position and keeps no copy here, so a
  // second read gets only what the stream still has to give. Without content the body is empty and
  // the result S_OK.
  ResponseData read() {
    ResponseData data{status_, reason_, headers_, {}, S_OK};
    if (!content_) return data;
    constexpr std::size_t slot_read = slot(sequential_stream_methods, "Read", 3);
    std::byte chunk[16384];
    while (true) {
      // Reset for each round, so a Read that fails without setting it adds no bytes.
      ULONG got = 0;
      data.read_result = call(content_.get(), slot_read, static_cast<void*>(chunk), static_cast<ULONG>(sizeof chunk), &got);
      // Stored before the result is looked at, since the read that reports the end may bring the
      // last bytes. With 20000 bytes the first read can bring 16384 with S_OK and the second 3616
      // with S_FALSE.
      data.body.insert(data.body.end(), chunk, chunk + got);
      // Some streams report their end as S_OK with no bytes; without the second test the loop
      // would not finish. An error stays in `read_result`, beside the bytes read before it.
      if (data.read_result != S_OK || got == 0) break;
    }
    // S_FALSE (fewer bytes than asked: the end) is a normal end of the content.
    if (data.read_result == S_FALSE) data.read_result = S_OK;
    return data;
  }

  std::wstring headers_;  // appended to through the headers object

 private:
  static HRESULT STDMETHODCALLTYPE get_content(void* face, void** out) {
    if (!out) return E_POINTER;
    *out = of(face).content_.get();
    if (*out) add_ref(*out);
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE put_content(void* face, void* content) {
    of(face).content_ = Held(content);
    return S_OK;
  }
  // The new headers object refers back to this response, so what is appended there shows up in
  // `read`.
  static HRESULT STDMETHODCALLTYPE get_headers(void* face, void** out) {
    if (!out) return E_POINTER;
    *out = (new ResponseHeaders(face))->pointer();
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE get_status(void* face, int* out) {
    if (!out) return E_POINTER;
    *out = of(face).status_;
    return S_OK;
  }
  static HRESULT STDMETHODCALLTYPE put_status(void* face, int status) {
    of(face).status_ = status;
    return S_OK;
  }
  // A missing reason reads as an empty string here, because the interface has no way to say that
  // there is none.
  static HRESULT STDMETHODCALLTYPE get_reason(void* face, LPWSTR* out) {
    return hand_out(of(face).reason_ ? *of(face).reason_ : std::wstring(), out);
  }
  static HRESULT STDMETHODCALLTYPE put_reason(void* face, LPCWSTR reason) {
    of(face).reason_ = copy_in(reason);
    return S_OK;
  }

  Held content_;
  int status_;
  std::optional<std::wstring> reason_;
};

HRESULT STDMETHODCALLTYPE ResponseHeaders::append(void* face, LPCWSTR name, LPCWSTR value) {
  if (!name || !value) return E_INVALIDARG;
  std::wstring& headers = Response::of(of(face).response_.get()).headers_;
  // Adds a line break only where one is needed: "A: 1" plus B and 2 becomes "A: 1\r\nB: 2". The
  // text is left without a break at its end.
  if (!headers.empty() && headers.back() != L'\n') headers += L"\r\n";
  headers += std::wstring(name) + L": " + value;
  return S_OK;
}

// A header with an empty value counts as present, since the lookup returns an empty string for it
// and not nullopt.
HRESULT STDMETHODCALLTYPE ResponseHeaders::contains(void* face, LPCWSTR name, BOOL* out) {
  if (!name || !out) return E_POINTER;
  *out = header_value(Response::of(of(face).response_.get()).headers_, name) ? TRUE : FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ResponseHeaders::get_header(void* face, LPCWSTR name, LPWSTR* out) {
  if (!name || !out) return E_POINTER;
  *out = nullptr;
  const auto value = header_value(Response::of(of(face).response_.get()).headers_, name);
  // The result is already null here, so the caller has nothing to free.
  if (!value) return win32_error(ERROR_NOT_FOUND);
  return hand_out(*value, out);
}

}  // namespace

// The caller owns one reference to the result and must release it.
void* make_response(Held content, int status, std::optional<std::wstring> reason, std::optional<std::wstring> headers) {
  return (new Response(std::move(content), status, std::move(reason), std::move(headers)))->pointer();
}

std::optional<ResponseData> read_response(void* response) {
  // `read` reaches into the C++ object and not through the COM table, so a response made elsewhere
  // has to be turned away before the cast.
  if (!response || !Response::made_here(response)) return std::nullopt;
  return Response::of(response).read();
}

}  // namespace fake
